// Returns the constant 2 without calling any other function.
int high()
{
    return 2;
}
