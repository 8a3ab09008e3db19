// Returns the constant 1 and includes no header at all.
int Low()
{
    return 1;
}
