/* Refers to a function that no library defines: loading it with every symbol bound must fail. */
extern int VhTestLibraryNowhere(void);

__attribute__((visibility("default"))) int VhTestLibraryBroken(void)
{
    return VhTestLibraryNowhere();
}
