// The package's clean-up hook.
#include "sparse/sparse.h"

void sm_cleanup() {}
