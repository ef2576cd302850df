#ifndef TAVRIN_MATH_BUILT_IN_TEXTS_H
#define TAVRIN_MATH_BUILT_IN_TEXTS_H

// The analyser's built-in filters: a band-pass 5 to 15 Hz (fourth-order
// Butterworth) and a band-stop 45 to 55 Hz (sixth-order Butterworth), one pair
// per supported sampling rate. Header-only, so that the tests and benchmarks
// use the very texts the analyser uses.

namespace QVMath::Tavrin {

struct BuiltInTexts {
  int samplingRate;
  const char* bandPass;
  const char* bandStop;
};

inline constexpr BuiltInTexts kBuiltInTexts[] = {
    {250,
     "K = 1.33592000278565e-02\n\nTerm 1:\n1, 0, -1\n1, -1.879593595875511, .8987098877918256\n\n"
     "Term 2:\n1, 0, -1\n1, -1.681353856955224, .7798921439604281\n\n",
     "K = .7772465214002013\n\nTerm 1:\n1, -.6229461048516326, 1\n"
     "1, -.553076317436604, .7756795110496131\n\nTerm 2:\n1, -.6229461048516326, 1\n"
     "1, -.7761052863407526, .8864613561414462\n\nTerm 3:\n1, -.6229461048516326, 1\n"
     "1, -.3834867214376695, .87856456049114\n\n"},
    {500,
     "K = 3.621681514928639e-03\n\nTerm 1:\n1, 0, -1\n1, -1.943332477053084, .9482417555479648\n\n"
     "Term 2:\n1, 0, -1\n1, -1.856717888231373, .8828778593199966\n\n",
     "K = .8818381985744145\n\nTerm 1:\n1, -1.621233121980644, 1\n"
     "1, -1.525271192436899, .8816185923631891\n\nTerm 2:\n1, -1.621233121980644, 1\n"
     "1, -1.633042983240265, .9436248404806069\n\nTerm 3:\n1, -1.621233121980644, 1\n"
     "1, -1.501787337686451, .9347547531033522\n\n"},
    {1000,
     "K = 9.446918438401505e-04\n\nTerm 1:\n1, 0, -1\n1, -1.972563711970954, .9738074848034769\n\n"
     "Term 2:\n1, 0, -1\n1, -1.932842583724758, .9395859541848606\n\n",
     "K = .939091652311958\n\nTerm 1:\n1, -1.903052073909651, 1\n"
     "1, -1.845068461568212, .9390625058174923\n\nTerm 2:\n1, -1.903052073909651, 1\n"
     "1, -1.891254575375231, .9716420930413517\n\nTerm 3:\n1, -1.903052073909651, 1\n"
     "1, -1.853280496804227, .9665295539707089\n\n"},
};

// The pair for a sampling rate; nullptr for a rate without built-in filters.
constexpr const BuiltInTexts* builtInTextsFor(int samplingRate) {
  for (const BuiltInTexts& texts : kBuiltInTexts) {
    if (texts.samplingRate == samplingRate) return &texts;
  }
  return nullptr;
}

}  // namespace QVMath::Tavrin

#endif  // TAVRIN_MATH_BUILT_IN_TEXTS_H
