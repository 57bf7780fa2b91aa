// An empty entry point: the program does nothing and returns 0.
int main(){}
