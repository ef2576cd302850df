/* The Foundation and runtime declarations that QVTavrinMath uses, as Apple's
 * headers give them for iOS on arm64 (BOOL is bool there), so that clang can
 * compile the class for that target without an SDK. */
#include <stdbool.h>
#include <stddef.h>

typedef struct objc_class* Class;
typedef struct objc_object* id;
typedef struct objc_selector* SEL;
typedef bool BOOL;
#define YES true
#define NO false
#define nil ((id)0)
typedef unsigned long NSUInteger;

__attribute__((objc_root_class))
@interface NSObject {
  Class isa;
}
+ (id)alloc;
- (id)init;
- (void)dealloc;
@end

@interface NSArray : NSObject
- (NSUInteger)count;
- (id)objectAtIndex:(NSUInteger)index;
@end

@interface NSNumber : NSObject
- (double)doubleValue;
@end
