/* The smallest run there is: a static program that returns at once, the floor of start-up. */
int main(void) {
    return 0;
}
