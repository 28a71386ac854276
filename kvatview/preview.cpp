#include "preview.h"

bool PreviewTranslation::fits() const {
  for (const PreviewFinding& finding : side.findings) {
    if (finding.severity != Severity::warning) return false;
  }
  return true;
}

bool PreviewText::fits() const { return original.findings.empty() && (!translation || translation->fits()); }

bool Preview::clean() const {
  if (fatal) return false;
  for (const PreviewFinding& finding : elsewhere) {
    if (finding.severity != Severity::warning) return false;
  }
  for (const PreviewText& text : texts) {
    if (!text.fits()) return false;
  }
  return true;
}
