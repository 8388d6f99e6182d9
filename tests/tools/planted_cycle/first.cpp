// Three objects that need one another round about (first, second, third,
// first) and a fourth that only needs them: what check-object-cycles must
// report, and the fourth left out of it.
int planted_second(int n);

int planted_first(int n) { return n > 0 ? planted_second(n - 1) : 0; }
