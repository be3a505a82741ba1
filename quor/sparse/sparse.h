// Public interface of the sparse 0/1 matrix package.
#pragma once

// Clean-up hook of the package; there is nothing to release.
void sm_cleanup();
