// Returns the constant 1 without calling any other function.
int low()
{
    return 1;
}
