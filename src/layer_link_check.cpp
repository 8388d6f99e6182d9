// The program that each layer of the console (and the design dialog) is
// linked into whole, with only the layers below it: it links exactly when the
// layer uses nothing above itself. It is built, never run.
int main() { return 0; }
