// kvat2po's run: its command line, the source (and its translation) read,
// and the catalog written whole.
#pragma once

// The program: kvat2po [--charset CHARSET] [--source-charset ENC]
// [--translation LANG.TXT [--language LL]] [--no-c-format] [-o FILE]
// NAME.TXT. Returns the exit status.
int runTemplateMaker(int argc, char** argv);
