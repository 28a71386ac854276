// The passes over one text in memory: compiled under its header, measured
// under limits that hold any text, and the tightest header that holds it.
#include "pass_state.h"

namespace {

// Limits that hold any text the image can: the budget is larger than the
// image, and only the longest source line bounds a line.
constexpr TextHeader kWidestLimits = {0, 32767, 32767, 32767};

// Takes the findings of no one.
class DroppedFindings final : public DiagnosticSink {
 public:
  void report(const Diagnostic&) override {}
};

// What measureText sees of the text it measures.
class Measurer final : public PassObserver {
 public:
  explicit Measurer(TextNeeds& needs) : needs_(needs) {}
  void bodyLine(const BodyLineSeen& line) override {
    if (static_cast<int>(line.contentLength) > needs_.longestLine) {
      needs_.longestLine = static_cast<int>(line.contentLength);
      needs_.longestAt = line.textLine;
    }
  }
  void text(const TextSeen& text) override {
    needs_.chars = text.chars;
    needs_.lines = text.lines;
    needs_.closed = text.how == TextEnd::closed;
  }

 private:
  TextNeeds& needs_;
};

// Hands the findings of compileText on with what the whole text needs.
class WholeTextFindings final : public DiagnosticSink {
 public:
  WholeTextFindings(DiagnosticSink& sink, const TextNeeds& needs) : sink_(sink), needs_(needs) {}
  void report(const Diagnostic& diagnostic) override {
    Diagnostic told = diagnostic;
    if (told.code == DiagnosticCode::textTooLong) told.found = needs_.chars;
    if (told.code == DiagnosticCode::tooManyLines) told.found = needs_.lines;
    sink_.report(told);
  }

 private:
  DiagnosticSink& sink_;
  const TextNeeds& needs_;
};

}  // namespace

std::optional<std::uint16_t> compileText(const TextHeader& limits, std::string_view body, std::span<std::uint8_t> image,
                                         PassObserver* observer, DiagnosticSink* sink) {
  NoObserver none;
  PassObserver& seeing = observer != nullptr ? *observer : none;
  if (sink == nullptr) {
    DroppedFindings dropped;
    return passOverText(limits, body, image, seeing, dropped);
  }
  // Where the budget or the lines break, the pass has stopped counting: what
  // the text needs comes from a pass that holds it whole.
  TextNeeds needs;
  measureText(body, image, needs);
  WholeTextFindings findings(*sink, needs);
  return passOverText(limits, body, image, seeing, findings);
}

bool measureText(std::string_view body, std::span<std::uint8_t> image, TextNeeds& needs, DiagnosticSink* sink) {
  needs = TextNeeds{};
  Measurer measurer(needs);
  DroppedFindings dropped;
  return passOverText(kWidestLimits, body, image, measurer, sink != nullptr ? *sink : dropped).has_value();
}

bool tightestHeader(const TextNeeds& needs, std::int16_t number, TextHeader& header) {
  int lineFeeds = needs.lines - 1;
  int characters = needs.chars - lineFeeds;
  int maxChars = characters < kHeaderLimitMax ? characters : kHeaderLimitMax;
  int maxLines = needs.lines;
  if (needs.chars - maxChars > maxLines) maxLines = needs.chars - maxChars;
  if (maxLines > kHeaderLimitMax || needs.longestLine > kHeaderLimitMax) return false;
  header = {number, static_cast<std::int16_t>(maxChars), static_cast<std::int16_t>(needs.longestLine),
            static_cast<std::int16_t>(maxLines)};
  return true;
}
