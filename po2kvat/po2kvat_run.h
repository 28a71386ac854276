// po2kvat's run: its command line, the PO file and the template read, the
// translated source written whole and the statistics told.
#pragma once

// The program: po2kvat --template NAME.TXT [--template-charset CHARSET]
// [--template-source-charset ENC] [--charset CHARSET] [--source-charset ENC]
// [--use-fuzzy] [--transliterate] [-o FILE] LANG.PO. Returns the exit status.
int runTranslationCompiler(int argc, char** argv);
