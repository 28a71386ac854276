// For po2kvat's tests: a translation under way of no template, from de.po
// (in UTF-8) to CP437, its messages kept in `findings_`; no charset opened.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "translation_work.h"

class TranslationWorkFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    options_.poName = "de.po";
    options_.templateName = "GAME.TXT";
    options_.charset = "CP437";
    pointAt(work_, nullptr);
  }

  SourceTexts texts_;
  TranslationOptions options_;
  std::vector<TranslationFinding> findings_;
  TranslationWork work_{texts_, options_, "CP437", "UTF-8", findings_};
};
