// The three parameters of the tdc delay model (constant term, combining
// factor, width factor), from a file or the defaults.
#include <cstdio>

#include "command/command.h"
#include "delay/delay_internal.h"
#include "quor.h"

tdc_params_t tdc_params = {0.0, 0.0, 0.0};

namespace {

const tdc_params_t tdc_defaults = {0.35, 0.6, 0.5};

// The first line of the file that starts with three numbers; 0 when none.
int read_params(FILE* file, tdc_params_t* params) {
    char line[256];
    while (fgets(line, 255, file))
        if (sscanf(line, "%lf %lf %lf", &params->x, &params->y, &params->z) == 3)
            return 1;
    return 0;
}

} // namespace

void delay_set_tdc_params(const char* file) {
    /* the defaults, or the file's first line of three numbers */
    tdc_params = tdc_defaults;
    if (file) {
        FILE* fp = com_open_file(file, "r", nullptr, 1);
        if (!fp) {
            fprintf(quorerr, "ERROR: cannot open %s for TDC parameters\n", file);
            fprintf(quorerr, "       Using the default TDC parameters\n");
        } else {
            tdc_params_t read;
            if (read_params(fp, &read))
                tdc_params = read;
            else
                fprintf(quorerr, "Could not parse parameters: Using defaults\n");
            fclose(fp);
        }
    }

    /* the parameters in use */
    fprintf(quorout, "TDC parameters are %f %f %f\n", tdc_params.x, tdc_params.y, tdc_params.z);
}
