// The program ombrisk3d.
#include "ui/kprogram.h"

int main(int argc, char** argv) { return KProgram::Run(argc, argv); }
