/* Loaded with LD_PRELOAD, this sopen stands in for libbiosig's: stfio then
 * finds no file libbiosig can open and reads ABF files with the vendor's own
 * reading library instead. */
void *sopen(const char *path, const char *mode, void *header)
{
    (void)path;
    (void)mode;
    (void)header;
    return 0;
}
