// Piecewise-linear functions of the load: construction, lookup and
// evaluation, lower and upper envelopes, sums, shifts and the upper
// envelope of lines.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "map/map_delay_internal.h"
#include "util/util.h"

namespace {

pwl_t* pwl_from(const std::vector<pwl_point_t>& points) {
    pwl_t* f = pwl_create_empty();
    f->npoints = (int)points.size();
    if (f->npoints > 0) {
        f->points = ALLOC(pwl_point_t, f->npoints);
        memcpy(f->points, points.data(), sizeof(pwl_point_t) * points.size());
    }
    return f;
}

bool is_empty(pwl_t* f) { return !f || f->npoints == 0; }

// Values and slopes negated in place.
void negate(pwl_t* f) {
    for (int i = 0; i < f->npoints; i++) {
        f->points[i].y = -f->points[i].y;
        f->points[i].slope = -f->points[i].slope;
    }
}

// The start of the piece after piece i, PWL_INFINITY after the last.
double next_start(pwl_t* f, int i) {
    return i + 1 < f->npoints ? f->points[i + 1].x : PWL_INFINITY;
}

// The lower envelope traced from load 0 (both functions non-empty).
class lower_envelope {
  public:
    lower_envelope(pwl_t* f, pwl_t* g) : f_(f), g_(g) {}

    pwl_t* trace() {
        /* the lower function at the start, by the first pieces */
        f_lower_ = lower_by(f_->points[0].y, g_->points[0].y);
        while (true) {
            emit();
            double breakpoint = next_breakpoint();
            if (!crossed_ && take_crossing(breakpoint))
                continue;
            crossed_ = false;
            if (i_ + 1 >= f_->npoints && j_ + 1 >= g_->npoints)
                break;
            if (!move_to(breakpoint))
                break;
        }
        return pwl_from(points_);
    }

  private:
    pwl_point_t* fp() { return &f_->points[i_]; }
    pwl_point_t* gp() { return &g_->points[j_]; }

    // f is lower by values, then by slopes; f on a full tie.
    bool lower_by(double f_value, double g_value) {
        if (f_value != g_value)
            return f_value < g_value;
        return fp()->slope <= gp()->slope;
    }

    // The lower piece at the position, unless it continues the last one.
    void emit() {
        pwl_point_t* p = f_lower_ ? fp() : gp();
        if (p->data == last_data_ && p->slope == last_slope_)
            return;
        points_.push_back({position_, pwl_point_eval(p, position_), p->slope, p->data});
        last_data_ = p->data;
        last_slope_ = p->slope;
    }

    double next_breakpoint() {
        double f_next = next_start(f_, i_);
        if (f_next > PWL_INFINITY)
            f_next = PWL_INFINITY;
        double g_next = next_start(g_, j_);
        return f_next < g_next ? f_next : g_next;
    }

    // Moves to a crossing of the current pieces before the breakpoint.
    bool take_crossing(double breakpoint) {
        pwl_point_t *p = fp(), *q = gp();
        if (p->slope == q->slope)
            return false;
        double x = (q->y - p->y + p->x * p->slope - q->x * q->slope) / (p->slope - q->slope);
        if (!(x > position_ && x < breakpoint))
            return false;
        position_ = x;
        f_lower_ = p->slope < q->slope;
        crossed_ = true;
        return true;
    }

    // Moves every function whose next piece starts at the breakpoint;
    // false when none can move.
    bool move_to(double breakpoint) {
        bool moved = false;
        if (i_ + 1 < f_->npoints && f_->points[i_ + 1].x == breakpoint) {
            i_++;
            moved = true;
        }
        if (j_ + 1 < g_->npoints && g_->points[j_ + 1].x == breakpoint) {
            j_++;
            moved = true;
        }
        if (!moved)
            return false;
        position_ = breakpoint;
        f_lower_ = lower_by(pwl_point_eval(fp(), position_), pwl_point_eval(gp(), position_));
        return true;
    }

    pwl_t* f_;
    pwl_t* g_;
    int i_ = 0, j_ = 0;
    double position_ = 0.0;
    bool f_lower_ = true;
    bool crossed_ = false;
    double last_slope_ = -PWL_INFINITY;
    void* last_data_ = nullptr;
    std::vector<pwl_point_t> points_;
};

// The value of a line through (x, y) of pwl_create_linear_max at load L.
double line_value(const pwl_point_t& line, double L) { return line.y + line.slope * L; }

// The active line leading at the position: greatest value, then greatest
// slope, then the earlier; -1 when none is active.
int leading_line(int n, pwl_point_t* lines, const std::vector<bool>& active, double position) {
    int best = -1;
    for (int i = 0; i < n; i++) {
        if (!active[i])
            continue;
        if (best < 0) {
            best = i;
            continue;
        }
        double value = line_value(lines[i], position),
               best_value = line_value(lines[best], position);
        if (value > best_value || (value == best_value && lines[i].slope > lines[best].slope))
            best = i;
    }
    return best;
}

} // namespace

int pwl_point_cmp(const void* first, const void* second) {
    double a = ((const pwl_point_t*)first)->x, b = ((const pwl_point_t*)second)->x;
    return a < b ? -1 : a > b ? 1 : 0;
}

pwl_t* pwl_create_empty() {
    pwl_t* f = ALLOC(pwl_t, 1);
    f->npoints = 0;
    f->points = nullptr;
    return f;
}

pwl_t* pwl_create(array_t* points) {
    if (!points)
        return pwl_create_empty();
    array_sort(points, pwl_point_cmp);
    return pwl_extract(points);
}

pwl_t* pwl_extract(array_t* points) {
    pwl_t* f = pwl_create_empty();
    if (!points || array_length(points) == 0)
        return f;
    f->npoints = array_length(points);
    f->points = ALLOC(pwl_point_t, f->npoints);
    for (int i = 0; i < f->npoints; i++)
        f->points[i] = array_item(pwl_point_t, points, i);
    return f;
}

pwl_t* pwl_dup(pwl_t* f) {
    pwl_t* copy = pwl_create_empty();
    if (is_empty(f))
        return copy;
    copy->npoints = f->npoints;
    copy->points = ALLOC(pwl_point_t, f->npoints);
    memcpy(copy->points, f->points, sizeof(pwl_point_t) * f->npoints);
    return copy;
}

void pwl_free(pwl_t* f) {
    if (!f)
        return;
    FREE(f->points);
    FREE(f);
}

pwl_point_t* pwl_lookup(pwl_t* f, double L) {
    if (is_empty(f))
        return nullptr;
    int n = f->npoints;
    if (n == 1 || L <= f->points[0].x)
        return &f->points[0];
    if (L >= f->points[n - 1].x)
        return &f->points[n - 1];

    /* the last piece starting at or before L */
    int low = 0, high = n - 1; // points[low].x <= L < points[high].x
    while (high - low > 1) {
        int middle = (low + high) / 2;
        if (f->points[middle].x <= L)
            low = middle;
        else
            high = middle;
    }
    return &f->points[low];
}

double pwl_point_eval(pwl_point_t* p, double L) { return p->y + (L - p->x) * p->slope; }

void* pwl_point_data(pwl_point_t* p) { return p->data; }

void* pwl_select(pwl_t* f, double L) {
    pwl_point_t* p = pwl_lookup(f, L);
    return p ? p->data : nullptr;
}

void pwl_set_data(pwl_t* f, void* data) {
    for (int i = 0; i < f->npoints; i++)
        f->points[i].data = data;
}

void pwl_print(FILE* file, pwl_t* f, void (*print_data)(FILE*, void*)) {
    for (int i = 0; i < f->npoints; i++) {
        pwl_point_t* p = &f->points[i];
        fprintf(file, "%2.2f %2.2f %2.2f ", p->x, p->y, p->slope);
        if (print_data)
            print_data(file, p->data);
        fprintf(file, "\n");
    }
}

pwl_t* pwl_min(pwl_t* f, pwl_t* g) {
    if (is_empty(f))
        return pwl_dup(g);
    if (is_empty(g))
        return pwl_dup(f);
    return lower_envelope(f, g).trace();
}

pwl_t* pwl_max(pwl_t* f, pwl_t* g) {
    if (is_empty(f))
        return pwl_dup(g);
    if (is_empty(g))
        return pwl_dup(f);

    /* the lower envelope of the negated functions, negated back */
    negate(f);
    if (g != f)
        negate(g);
    pwl_t* result = pwl_min(f, g);
    negate(f);
    if (g != f)
        negate(g);
    negate(result);
    return result;
}

pwl_t* pwl_sum(pwl_t* f, pwl_t* g) {
    if (is_empty(f))
        return pwl_dup(g);
    if (is_empty(g))
        return pwl_dup(f);

    /* the breakpoints of both, merged; a common one once, with f's tag */
    std::vector<pwl_point_t> points;
    int i = 0, j = 0;
    while (i < f->npoints || j < g->npoints) {
        double x;
        void* data;
        if (j >= g->npoints || (i < f->npoints && f->points[i].x <= g->points[j].x)) {
            x = f->points[i].x;
            data = f->points[i].data;
            if (j < g->npoints && g->points[j].x == x)
                j++;
            i++;
        } else {
            x = g->points[j].x;
            data = g->points[j].data;
            j++;
        }
        pwl_point_t *p = pwl_lookup(f, x), *q = pwl_lookup(g, x);
        points.push_back(
            {x, pwl_point_eval(p, x) + pwl_point_eval(q, x), p->slope + q->slope, data});
    }
    return pwl_from(points);
}

pwl_t* pwl_shift(pwl_t* f, double d) {
    if (d == 0.0 || is_empty(f))
        return pwl_dup(f);

    /* the piece covering d starts the result at 0; the later ones follow */
    pwl_point_t* first = pwl_lookup(f, d);
    std::vector<pwl_point_t> points;
    points.push_back({0.0, pwl_point_eval(first, d), first->slope, first->data});
    for (pwl_point_t* p = first + 1; p < f->points + f->npoints; p++)
        points.push_back({p->x - d, p->y, p->slope, p->data});
    return pwl_from(points);
}

pwl_t* pwl_create_linear_max(int n, pwl_point_t* lines) {
    if (n <= 0)
        return pwl_create_empty();

    /* every line active; the greatest slope ends the envelope */
    std::vector<bool> active(n, true);
    double greatest_slope = lines[0].slope;
    for (int i = 1; i < n; i++)
        if (lines[i].slope > greatest_slope)
            greatest_slope = lines[i].slope;

    std::vector<pwl_point_t> points;
    double position = 0.0;
    while (true) {
        /* the leading line becomes a piece */
        int chosen = leading_line(n, lines, active, position);
        if (chosen < 0)
            break;
        const pwl_point_t& line = lines[chosen];
        points.push_back({position, line_value(line, position), line.slope, line.data});
        active[chosen] = false;
        if (line.slope == greatest_slope)
            break;

        /* lines no steeper never lead again; the nearest crossing follows */
        double next = PWL_INFINITY;
        for (int i = 0; i < n; i++) {
            if (!active[i])
                continue;
            if (lines[i].slope <= line.slope) {
                active[i] = false;
                continue;
            }
            double x = (line.y - lines[i].y) / (lines[i].slope - line.slope);
            if (x > position && x < next)
                next = x;
        }
        if (next >= PWL_INFINITY)
            break;
        position = next;
    }
    return pwl_from(points);
}
