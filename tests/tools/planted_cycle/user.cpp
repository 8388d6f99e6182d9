// Calls into the ring, but no function in the ring calls it.
int planted_first(int n);

int planted_user(int n) { return planted_first(n); }
