// Start-up: the toolkit, the windows, the event loop.
#include "ui/startup.h"

int main(int argc, char** argv) { return halvesk::RunEditor(argc, argv); }
