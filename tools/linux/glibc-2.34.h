/* Included first in every C file of the libraries the portable game links
 * (tools/linux/deps.sh). The game runs on C libraries from 2.34 on; the
 * functions below got a newer version later, and the libraries call them,
 * so their calls are bound to the version 2.34 has, which later C libraries
 * keep. tools/linux/test.sh checks that the game asks for nothing newer. */

/* 2.35 gave hypotf a new version; the old one computes the same value. */
__asm__(".symver hypotf,hypotf@GLIBC_2.2.5");

/* 2.38 gave fmodf a new version; the old one computes the same value, and
 * sets errno for a zero divisor or an infinite dividend as the new one does. */
__asm__(".symver fmodf,fmodf@GLIBC_2.2.5");
