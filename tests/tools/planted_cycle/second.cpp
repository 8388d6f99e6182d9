// Lowers n on its way round; returns 1 when n runs out here.
int planted_third(int n);

int planted_second(int n) { return n > 0 ? planted_third(n - 1) : 1; }
