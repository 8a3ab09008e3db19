/* A small shared library that the library tests load at run time. */
#define VH_TEST_EXPORT __attribute__((visibility("default")))

static int g_Calls;

VH_TEST_EXPORT int VhTestLibraryAdd(int a, int b)
{
    ++g_Calls;
    return a + b;
}

VH_TEST_EXPORT int VhTestLibraryCalls(void)
{
    return g_Calls;
}

int VhTestLibraryHidden(void)
{
    return 7;
}
