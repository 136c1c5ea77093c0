// kelvora: the desktop program.
#include "gui/guiapplication.h"

int main(int argc, char** argv) { return kelvora::RunKelvora(argc, argv); }
