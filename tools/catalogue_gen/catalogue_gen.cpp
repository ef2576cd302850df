// catalogue_gen: writes the 151 coefficient texts of the embedded filter
// catalogue, one "<name>.dat" file each, with LF line ends.
//
//   catalogue_gen <output-directory>
//
// Design choices, all of them here:
//
// * Low-pass and high-pass entries are third-order Butterworth filters made
//   digital by the bilinear transform with the cut-off pre-warped,
//   W = tan(pi * fc / fs): a first-order term from the real pole and a
//   second-order term from the complex pair.
// * Band-stop and band-pass entries come from the same third-order prototype
//   (poles -1 and -1/2 +- j*sqrt(3)/2) turned into a sixth-order band filter
//   with both band edges pre-warped. Term 1 holds the two poles made from the
//   real prototype pole; Terms 2 and 3 the two conjugate pairs made from the
//   complex ones, the pair of smaller angle first. kBands lists the edges.
// * BS_60_125 cannot use the 55 to 65 Hz band of the other 60 Hz band-stops:
//   65 Hz lies above half of 125 Hz. Its band is 56 to 61.5 Hz (gain 1/sqrt(2)
//   at both edges), chosen so that its six zeros fall at 59.94 Hz, just below
//   60 Hz, where it attenuates by more than 100 dB.
// * BS_100_250 and BS_62p5_250 follow no band of the table and are written
//   as given in kWholeTexts. The other whole texts there are the established
//   texts of their designs: every entry with the same design (the same kind
//   and the same frequencies relative to its sampling rate, so HP_1_500 and
//   HP_2_1000 with HP_0p5_250) is written with that text, after a check that
//   it agrees with the design rule to 14 significant digits.
// * Frequencies are kept as whole hundredths of a hertz, and every angle as
//   pi times a reduced fraction, so equal designs get bit-equal inputs. The
//   arithmetic uses only the four operations and the square root, which are
//   exactly rounded everywhere: the output does not depend on the platform's
//   math library.
// * Numbers carry 16 significant digits without trailing zeros: magnitudes
//   below 0.1 as "5.78903754089726e-02", from 0.1 to 1 without the leading
//   zero (".9875121748695907"), larger ones plainly. Fixed coefficients are
//   written "1", "-1", "0", "2." and "-2.".

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <numeric>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace {

enum class Kind { HighPass, LowPass, BandStop, BandPass };

const char* Prefix(Kind kind) {
  switch (kind) {
    case Kind::HighPass:
      return "HP";
    case Kind::LowPass:
      return "LP";
    case Kind::BandStop:
      return "BS";
    case Kind::BandPass:
      return "BP";
  }
  return "";
}

constexpr double kPi = 3.14159265358979323846;

// Hundredths of a hertz.
using Centihertz = long;

constexpr Centihertz Hz(double hz) { return static_cast<Centihertz>(hz * 100.0 + 0.5); }

void Range(int from, int to, std::vector<Centihertz>& out) {
  for (int f = from; f <= to; ++f) out.push_back(Hz(f));
}

struct Row {
  Kind kind;
  int rate;
  std::vector<Centihertz> frequencies;
};

std::vector<Row> CatalogueRows() {
  auto list = [](std::initializer_list<double> hz) {
    std::vector<Centihertz> out;
    for (double f : hz) out.push_back(Hz(f));
    return out;
  };
  auto withRange = [](std::vector<Centihertz> out, int from, int to) {
    Range(from, to, out);
    return out;
  };
  auto sorted = [](std::vector<Centihertz> out) {
    std::sort(out.begin(), out.end());
    return out;
  };
  return {
      {Kind::BandPass, 500, list({1.75, 2.25, 6, 11, 24})},
      {Kind::BandStop, 125, list({50, 59.5, 60})},
      {Kind::BandStop, 250, list({50, 60, 62.5, 100})},
      {Kind::BandStop, 500, list({50, 60, 100, 120, 150, 180})},
      {Kind::BandStop, 1000, list({50, 60})},
      {Kind::HighPass, 100, list({0.5, 1})},
      {Kind::HighPass, 125, withRange({}, 1, 10)},
      {Kind::HighPass, 250, sorted(withRange(list({0.3, 0.5, 30, 35, 40}), 1, 10))},
      {Kind::HighPass, 500, withRange(list({0.5}), 1, 10)},
      {Kind::HighPass, 1000, withRange(list({0.1, 0.5}), 1, 10)},
      {Kind::LowPass, 100, list({2, 3, 4, 5, 10})},
      {Kind::LowPass, 125, withRange({}, 30, 40)},
      {Kind::LowPass, 250,
       sorted(withRange(withRange(list({0.3, 20, 45, 50, 60, 70, 100}), 1, 10), 30, 40))},
      {Kind::LowPass, 500, withRange(list({60, 70, 80, 200}), 30, 40)},
      {Kind::LowPass, 1000, withRange(withRange(list({20, 400}), 2, 10), 30, 40)},
  };
}

struct Band {
  Kind kind;
  Centihertz frequency;
  int rate;  // 0: every rate
  Centihertz low, high;
};

// Band edges (gain 1/sqrt(2)) of the band-stop and band-pass entries.
const Band kBands[] = {
    {Kind::BandPass, Hz(1.75), 500, Hz(0.5), Hz(4)},
    {Kind::BandPass, Hz(2.25), 500, Hz(0.5), Hz(5)},
    {Kind::BandPass, Hz(6), 500, Hz(4), Hz(8)},
    {Kind::BandPass, Hz(11), 500, Hz(8), Hz(14)},
    {Kind::BandPass, Hz(24), 500, Hz(14), Hz(34)},
    {Kind::BandStop, Hz(50), 0, Hz(45), Hz(55)},
    {Kind::BandStop, Hz(59.5), 125, Hz(58), Hz(61)},
    {Kind::BandStop, Hz(60), 125, Hz(56), Hz(61.5)},
    {Kind::BandStop, Hz(60), 0, Hz(55), Hz(65)},
    {Kind::BandStop, Hz(100), 500, Hz(95), Hz(105)},
    {Kind::BandStop, Hz(120), 500, Hz(115), Hz(125)},
    {Kind::BandStop, Hz(150), 500, Hz(145), Hz(155)},
    {Kind::BandStop, Hz(180), 500, Hz(175), Hz(185)},
};

struct WholeText {
  const char* name;
  bool followsRule;  // false: a design of its own, outside the band table
  const char* text;
};

const WholeText kWholeTexts[] = {
    {"HP_0p5_250", true,
     "K = .9875121748695907\n\nTerm 1:\n1, -1\n1, -.9875119299073143\n\nTerm 2:\n1, -2., 1\n"
     "1, -1.987355494206334, .9875124198318671\n"},
    {"LP_40_250", true,
     "K = 5.78903754089726e-02\n\nTerm 1:\n1, 1\n1, -.2905268567319165\n\nTerm 2:\n1, 2., 1\n"
     "1, -.753537298108023, .4063076075498616\n"},
    {"BS_50_250", true,
     "K = .7772465214002013\n\nTerm 1:\n1, -.6229461048516326, 1\n"
     "1, -.553076317436604, .7756795110496131\n\nTerm 2:\n1, -.6229461048516326, 1\n"
     "1, -.7761052863407526, .8864613561414462\n\nTerm 3:\n1, -.6229461048516326, 1\n"
     "1, -.3834867214376695, .87856456049114\n"},
    {"BP_11_500", true,
     "K = 4.975743576868641e-05\n\nTerm 1:\n1, 0, -1\n1, -1.910281307110229, .9273077683310032\n"
     "\nTerm 2:\n1, 0, -1\n1, -1.961075438681094, .9717402771010988\n\nTerm 3:\n1, 0, -1\n"
     "1, -1.926208276250695, .9543777334919031\n"},
    {"BP_1p75_500", true,
     "K = 1.018241942136368e-05\n\nTerm 1:\n1, 0, -1\n1, -1.956648249917547, .9569573219226812\n"
     "\nTerm 2:\n1, 0, -1\n1, -1.994698768626002, .9947416677491936\n\nTerm 3:\n1, 0, -1\n"
     "1, -1.959761746604038, .9620363937572672\n"},
    {"BS_100_250", false,
     "K = .8806304510921554\n\nTerm 1:\n1, 1.618033988749895, 1\n"
     "1, 1.521278700705122, .8804038867940874\n\nTerm 2:\n1, 1.618033988749895, 1\n"
     "1, 1.497139971073089, .9340476439667888\n\nTerm 3:\n1, 1.618033988749895, 1\n"
     "1, 1.630278415852583, .9430536237416422\n"},
    {"BS_62p5_250", false,
     "K = .7181611191112476\n\nTerm 1:\n1, 0, 1\n1, -8.749745930743569e-02, .7904680311187496\n"
     "\nTerm 2:\n1, 0, 1\n1, -.2226137422507769, .9085264869628359\n\nTerm 3:\n1, 0, 1\n"
     "1, 8.749745930743535e-02, .7904680311187496\n\nTerm 4:\n1, 0, 1\n"
     "1, .2226137422507766, .9085264869628359\n"},
};

// ---- Numbers ----------------------------------------------------------------

// The program never calls setlocale: it stays in the "C" locale that every C
// and C++ program starts in, so snprintf and atof below write and read a
// decimal point whatever locale the user's environment names.

std::string Format(double value) {
  char buffer[64];
  const double magnitude = std::fabs(value);
  if (magnitude != 0.0 && magnitude < 0.1) {
    std::snprintf(buffer, sizeof buffer, "%.15e", value);
    std::string text = buffer;
    const size_t e = text.find('e');
    std::string mantissa = text.substr(0, e);
    while (mantissa.back() == '0') mantissa.pop_back();
    if (mantissa.back() == '.') mantissa.pop_back();
    return mantissa + text.substr(e);
  }
  std::snprintf(buffer, sizeof buffer, "%.16g", value);
  std::string text = buffer;
  if (text.compare(0, 2, "0.") == 0) text.erase(0, 1);
  if (text.compare(0, 3, "-0.") == 0) text.erase(1, 1);
  return text;
}

// An angle pi * num / den, kept exact; den > 0, |num / den| <= 1/2.
struct Angle {
  long num, den;
};

Angle Reduced(long num, long den) {
  const long g = std::gcd(num, den);
  return {num / g, den / g};
}

Angle PiTimes(Centihertz frequency, int rate) { return Reduced(frequency, 100L * rate); }

// pi/2 - a and pi/4 - a.
Angle Complement(Angle a) { return Reduced(a.den - 2 * a.num, 2 * a.den); }
Angle QuarterComplement(Angle a) { return Reduced(a.den - 4 * a.num, 4 * a.den); }

// sin(pi * num / den) by its Taylor series; every term is smaller than the
// one before, so the sum keeps its relative accuracy for small angles too.
double SinPi(Angle a) {
  const double x = (kPi * static_cast<double>(a.num)) / static_cast<double>(a.den);
  const double x2 = x * x;
  double term = x;
  double sum = x;
  for (int k = 1; k < 30; ++k) {
    term = -term * x2 / static_cast<double>((2 * k) * (2 * k + 1));
    sum = sum + term;
  }
  return sum;
}

// cos a, as the sine of the complement, which keeps its relative accuracy
// near a right angle.
double CosPi(Angle a) { return SinPi(Complement(a)); }

double TanPi(Angle a) {
  if (2 * a.num >= a.den || 2 * a.num <= -a.den) {
    throw std::domain_error("frequency at or above half the rate");
  }
  return SinPi(a) / CosPi(a);
}

struct Complex {
  double re, im;
};

Complex Add(Complex a, Complex b) { return {a.re + b.re, a.im + b.im}; }
Complex Sub(Complex a, Complex b) { return {a.re - b.re, a.im - b.im}; }
Complex Mul(Complex a, Complex b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }
Complex Div(Complex a, Complex b) {
  const double d = b.re * b.re + b.im * b.im;
  return {(a.re * b.re + a.im * b.im) / d, (a.im * b.re - a.re * b.im) / d};
}
Complex Scale(Complex a, double k) { return {a.re * k, a.im * k}; }

Complex Sqrt(Complex w) {
  const double r = std::sqrt(w.re * w.re + w.im * w.im);
  if (w.re >= 0.0) {
    const double t = std::sqrt((r + w.re) / 2.0);
    return {t, t == 0.0 ? 0.0 : w.im / (2.0 * t)};
  }
  const double t = std::sqrt((r - w.re) / 2.0);
  return {std::fabs(w.im) / (2.0 * t), std::copysign(t, w.im)};
}

// ---- Designs ----------------------------------------------------------------

struct Section {
  std::string numerator;
  double a1, a2;
  bool secondOrder;
};

struct Design {
  double gain;
  std::vector<Section> sections;
};

// Where a formula subtracts nearly equal numbers (W - 1 with W = tan a near
// 1; O0^2 - 1 near 1), the difference is taken from an exact identity instead:
//   (W - 1) / (W + 1) = -tan(pi/4 - a)
//   O0^2 - 1 = tan a1 * tan a2 - 1 = -cos(a1 + a2) / (cos a1 * cos a2)
// so that small coefficients keep their relative accuracy.

Design ButterworthEdge(Kind kind, Centihertz cutoff, int rate) {
  const Angle a = PiTimes(cutoff, rate);
  const double w = TanPi(a);
  const double w2 = w * w;
  const double quadratic = w2 + w + 1.0;
  const double ratio = -TanPi(QuarterComplement(a));  // (W - 1) / (W + 1)
  const bool low = kind == Kind::LowPass;
  Design d;
  d.gain = low ? (w2 * w) / ((w + 1.0) * quadratic) : 1.0 / ((w + 1.0) * quadratic);
  d.sections.push_back({low ? "1, 1" : "1, -1", ratio, 0.0, false});
  // 2 (W^2 - 1) = 2 (W - 1)(W + 1)
  d.sections.push_back({low ? "1, 2., 1" : "1, -2., 1",
                        2.0 * (ratio * (w + 1.0)) * (w + 1.0) / quadratic,
                        (w2 - w + 1.0) / quadratic, true});
  return d;
}

Design ButterworthBand(Kind kind, Centihertz low, Centihertz high, int rate) {
  const Angle a1 = PiTimes(low, rate);
  const Angle a2 = PiTimes(high, rate);
  const double o1 = TanPi(a1);
  const double o2 = TanPi(a2);
  const double o0sq = o1 * o2;
  // O0^2 - 1, from cos(a1 + a2) = sin(pi/2 - a1 - a2).
  const Angle sum = Reduced(a1.num * a2.den + a2.num * a1.den, a1.den * a2.den);
  const double o0sqMinus1 = -CosPi(sum) / (CosPi(a1) * CosPi(a2));
  const double b = o2 - o1;
  const double bw = TanPi(PiTimes(high - low, rate));
  const bool stop = kind == Kind::BandStop;
  const double edge = (1.0 + bw) * (1.0 + bw + bw * bw);

  Design d;
  d.gain = stop ? 1.0 / edge : (bw * bw * bw) / edge;
  // c = -2 (1 - O0^2) / (1 + O0^2)
  const std::string numerator =
      stop ? "1, " + Format(2.0 * o0sqMinus1 / (1.0 + o0sq)) + ", 1" : "1, 0, -1";

  // The real prototype pole -1: s^2 + B*s + O0^2 for both kinds.
  const double lead = 1.0 + b + o0sq;
  d.sections.push_back({numerator, 2.0 * o0sqMinus1 / lead, (1.0 - b + o0sq) / lead, true});

  // The complex prototype pole p = -1/2 + j*sqrt(3)/2 (its conjugate gives
  // the conjugate poles): s^2 - q*s + O0^2 with q = B/p (stop) or p*B (pass).
  const Complex p{-0.5, std::sqrt(3.0) / 2.0};
  const Complex q = stop ? Div({b, 0.0}, p) : Scale(p, b);
  const Complex root = Sqrt(Sub(Mul(q, q), {4.0 * o0sq, 0.0}));
  std::vector<Complex> poles;
  for (const Complex& s : {Scale(Add(q, root), 0.5), Scale(Sub(q, root), 0.5)}) {
    poles.push_back(Div(Add({1.0, 0.0}, s), Sub({1.0, 0.0}, s)));
  }
  // The pair of smaller angle |arg z| (larger cosine) comes first.
  auto cosine = [](Complex z) { return z.re / std::sqrt(z.re * z.re + z.im * z.im); };
  if (cosine(poles[1]) > cosine(poles[0])) std::swap(poles[0], poles[1]);
  for (const Complex& z : poles) {
    d.sections.push_back({numerator, -2.0 * z.re, z.re * z.re + z.im * z.im, true});
  }
  return d;
}

std::string Text(const Design& d) {
  std::string text = "K = " + Format(d.gain) + "\n";
  int term = 1;
  for (const Section& s : d.sections) {
    text += "\nTerm " + std::to_string(term++) + ":\n" + s.numerator + "\n1, " + Format(s.a1);
    if (s.secondOrder) text += ", " + Format(s.a2);
    text += "\n";
  }
  return text;
}

// ---- Entries ----------------------------------------------------------------

std::string FrequencyText(Centihertz f) {
  std::string text = std::to_string(f / 100);
  long fraction = f % 100;
  if (fraction == 0) return text;
  std::string digits = std::to_string(fraction);
  if (fraction < 10) digits = "0" + digits;
  while (digits.back() == '0') digits.pop_back();
  return text + "p" + digits;
}

// Entries with equal keys have the same design.
using DesignKey = std::tuple<Kind, long, long, long, long>;

struct Entry {
  std::string name;
  bool hasRule;
  DesignKey key;
  Design design;
};

const Band* FindBand(Kind kind, Centihertz frequency, int rate) {
  for (const Band& band : kBands) {
    if (band.kind == kind && band.frequency == frequency && (band.rate == 0 || band.rate == rate)) {
      return &band;
    }
  }
  return nullptr;
}

Entry MakeEntry(Kind kind, Centihertz frequency, int rate) {
  Entry e;
  e.name = std::string(Prefix(kind)) + "_" + FrequencyText(frequency) + "_" + std::to_string(rate);
  if (kind == Kind::HighPass || kind == Kind::LowPass) {
    const Angle a = PiTimes(frequency, rate);
    e.hasRule = true;
    e.key = {kind, a.num, a.den, 0, 0};
    e.design = ButterworthEdge(kind, frequency, rate);
    return e;
  }
  const Band* band = FindBand(kind, frequency, rate);
  e.hasRule = band != nullptr;
  if (band) {
    const Angle lo = PiTimes(band->low, rate);
    const Angle hi = PiTimes(band->high, rate);
    e.key = {kind, lo.num, lo.den, hi.num, hi.den};
    e.design = ButterworthBand(kind, band->low, band->high, rate);
  }
  return e;
}

// The values of a text in order: the gain, then every number of every
// coefficient line.
std::vector<double> Values(const std::string& text) {
  std::vector<double> values;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    if (line.compare(0, 4, "K = ") == 0) {
      values.push_back(std::atof(line.c_str() + 4));
    } else if (line.find(',') != std::string::npos) {
      size_t piece = 0;
      for (;;) {
        values.push_back(std::atof(line.c_str() + piece));
        piece = line.find(',', piece);
        if (piece == std::string::npos) break;
        ++piece;
      }
    }
  }
  return values;
}

void CheckAgreement(const std::string& name, const std::string& given, const std::string& rule) {
  const std::vector<double> a = Values(given);
  const std::vector<double> b = Values(rule);
  bool same = a.size() == b.size();
  for (size_t i = 0; same && i < a.size(); ++i) {
    same = std::fabs(a[i] - b[i]) <= 5e-14 * std::fabs(a[i]);
  }
  if (!same) {
    throw std::runtime_error(name + " differs from its design rule:\n" + given + "--- rule:\n" +
                             rule);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: catalogue_gen <output-directory>\n";
    return 2;
  }
  const std::string dir = argv[1];
  try {
    std::vector<Entry> entries;
    for (const Row& row : CatalogueRows()) {
      for (Centihertz f : row.frequencies) entries.push_back(MakeEntry(row.kind, f, row.rate));
    }

    std::map<std::string, const char*> texts;
    std::map<DesignKey, const char*> sharedTexts;
    for (const WholeText& whole : kWholeTexts) {
      texts[whole.name] = whole.text;
      if (!whole.followsRule) continue;
      for (const Entry& e : entries) {
        if (e.name != whole.name) continue;
        CheckAgreement(e.name, whole.text, Text(e.design));
        sharedTexts[e.key] = whole.text;
      }
    }

    int written = 0;
    for (const Entry& e : entries) {
      std::string text;
      if (texts.count(e.name)) {
        text = texts[e.name];
      } else if (e.hasRule && sharedTexts.count(e.key)) {
        text = sharedTexts[e.key];
      } else if (e.hasRule) {
        text = Text(e.design);
      } else {
        throw std::runtime_error("no design for " + e.name);
      }
      std::ofstream out(dir + "/" + e.name + ".dat", std::ios::binary | std::ios::trunc);
      out << text;
      out.close();
      if (!out) throw std::runtime_error("cannot write " + dir + "/" + e.name + ".dat");
      ++written;
    }
    if (written != 151)
      throw std::runtime_error("expected 151 entries, made " + std::to_string(written));
  } catch (const std::exception& e) {
    std::cerr << "catalogue_gen: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
