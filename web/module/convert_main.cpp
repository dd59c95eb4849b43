// kestrin-convert's own main, compiled into the page's module under another
// name: the page runs the program's whole path, option parsing, run and
// output, for each conversion.
#define main kestrin_convert_main
#include "main.cpp"
