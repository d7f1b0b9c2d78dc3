// Placeholder until the game lands.
int main() { return 0; }
