/* Makes a system call of another ABI than the filter's: i386's getpid
 * through int $0x80, or with -DX32 the x32 getpid. The filter cannot read
 * such calls, so the process must be killed (SIGSYS); exits with 0 if it
 * lives on. x86-64 only. */
static const volatile char run_id[] = RUN_ID;

int main(void) {
    if (run_id[0] == '\0') return 9;
    long result;
#ifdef X32
    __asm__ volatile("syscall" : "=a"(result) : "a"(0x40000000L | 39) : "rcx", "r11", "memory");
#else
    __asm__ volatile("int $0x80" : "=a"(result) : "a"(20L) : "memory");
#endif
    return result == 12345 ? 1 : 0;
}
