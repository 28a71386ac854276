// kvatview: a source's texts drawn in their boxes, as a page or as console
// text.
#pragma once

// The program: kvatview [--charset CP] [--template-charset CP]
// [--translation LANG.PO | --translation LANG.TXT] [--use-fuzzy]
// [--diagnostics=console|gnu|json] [--format html|text] [-o FILE] NAME.TXT.
// Returns the exit status: 0 when every text fits and nothing is wrong, 1
// otherwise.
int runViewer(int argc, char** argv);
