// kestrin-convert's own main under another name, so that the fuzzer runs the
// program's whole path in its process: option parsing, run and output.
#define main RunKestrinConvert
#include "main.cpp"
