// Closes the ring by calling planted_first; returns 2 at zero or below.
int planted_first(int n);

int planted_third(int n) { return n > 0 ? planted_first(n - 1) : 2; }
