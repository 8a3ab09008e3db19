// Returns the constant 2 and includes no header at all.
int High()
{
    return 2;
}
