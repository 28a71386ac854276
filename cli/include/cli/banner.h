// The banner kvat shows on its console and writes at the head of NAME.CER.
#pragma once

constexpr char kBanner[] = "brenk - Quastell Tarnwolde    Vellicor Compiler   Version 1.03";
