// The parser of gate-library text and its entry points. Gates and latches
// are handed to the converters as soon as the token after them has been
// read; a bare equation is parsed into an expression tree. The parser keeps
// the depth that a table-driven parser's stack would reach and stops at the
// same limit.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "genlib/genlib_internal.h"
#include "io/io.h"
#include "util/util.h"

// Turns gate-library text or one equation into records by recursive descent over single-token
// lookahead, with an explicit stack for expressions. One entry function reads a library from a
// stream and passes each gate or latch on as it completes; the other reads an equation from a
// string and gives its tree and name to the caller. Failures travel as genlib_parse_error, so
// unwinding frees the half-built records through their owning handles before the entry function
// returns 0. Output stream, form choice, string input and line number are globals, so two parses
// must not overlap.
gl_function_t* global_fct = nullptr;
int global_use_nor = 1;

void genlib_error(const char* message) {
    read_error("%s", message);
    throw genlib_parse_error{};
}

namespace {

// The parser stack holds at most this many entries.
const int parser_stack_limit = 10000;

// A name spelled like a number arrives as GENLIB_REAL, so both kinds count wherever the grammar
// wants a name.
bool names_something(genlib_token_kind kind) { return kind == GENLIB_NAME || kind == GENLIB_REAL; }

// These tokens right after a complete operand mean a product without "*", as in "a b" or "a !b".
// The set must match the operand cases of parse_expr, or juxtaposition would lead into a syntax
// error.
bool starts_operand(genlib_token_kind kind) {
    return names_something(kind) || kind == GENLIB_LPAREN || kind == GENLIB_NOT ||
           kind == GENLIB_CONST0 || kind == GENLIB_CONST1;
}

// The new node takes over both trees; the caller must not free them separately.
gl_node_t* join(int kind, gl_node_t* left, gl_node_t* right) {
    gl_node_t* node = gl_alloc_node(2);
    gl_set_kind(node, kind);
    node->sons[0] = left;
    node->sons[1] = right;
    return node;
}

// Negation flips the phase of the tree's root and adds no node, so "!!a" ends with the phase it
// started with.
void complement(gl_node_t* tree) { gl_set_phase(tree, !gl_phase(tree)); }

// The symbols of an expression being parsed; each entry owns its tree.
enum expr_symbol { EXPR, LPAREN, NOT, AND_OP, OR_OP };
struct expr_entry {
    expr_symbol symbol;
    gl_node_t* tree;
};
// When an error leaves parse_expr in the middle of an expression, the destructor frees the partial
// trees still stacked. On success the last tree has been popped and nothing is left to free.
struct expr_stack {
    std::vector<expr_entry> entries;
    ~expr_stack() {
        for (expr_entry& entry : entries)
            gl_free_tree(entry.tree);
    }
    std::size_t size() const { return entries.size(); }
    // Counts from the top, with 0 the top entry itself. The caller must check size() > n first,
    // since the index is unsigned and would wrap.
    expr_symbol below(std::size_t n) const { return entries[entries.size() - 1 - n].symbol; }
    gl_node_t*& top() { return entries.back().tree; }
    // Removes the top entry and hands out its tree.
    gl_node_t* pop() {
        gl_node_t* tree = entries.back().tree;
        entries.pop_back();
        return tree;
    }
};

// The six values of a PIN or CONTROL statement.
struct pin_values {
    double values[6];
};

class genlib_parser {
  public:
    genlib_parser(genlib_scanner& scanner, bool library) : scanner(scanner), library(library) {}

    // The whole text: the function of a bare equation, or null after a
    // library whose gates were converted.
    gl_function_ptr parse_file();

  private:
    // Held by reference, so the scanner must outlive the parser.
    genlib_scanner& scanner;
    bool library; // gates expected; else one equation
    genlib_token lookahead;
    bool have_lookahead = false;
    // Each symbol read adds one and each finished rule folds its symbols into one. For "O=a;" the
    // depth goes 1, 2, 3, 4, 5, and reduce(4) brings it to 2. The counts passed to reduce must
    // match the shifts before them, or the limit would be hit at the wrong input.
    int depth = 1; // the parser stack's entries, its start state included

    // The reference stays good until the next take(), which moves the text out of the lookahead.
    const genlib_token& peek() {
        if (!have_lookahead) {
            lookahead = scanner.next();
            have_lookahead = true;
        }
        return lookahead;
    }
    genlib_token take() {
        peek();
        have_lookahead = false;
        return std::move(lookahead);
    }
    [[noreturn]] void syntax_error() { genlib_error("syntax error"); }
    genlib_token expect(genlib_token_kind kind) {
        if (peek().kind != kind)
            syntax_error();
        return take();
    }
    // An entry more on the parser stack.
    void shift() {
        // Reaching the limit already fails. After "O=" the depth is 3, so the 9997th nested "("
        // brings it to 10000 and ends the parse.
        if (++depth >= parser_stack_limit)
            genlib_error("memory exhausted");
    }
    // A rule of `length` symbols replaced by its left side.
    void reduce(int length) { depth -= length - 1; }

    std::string parse_name();
    double parse_real();
    std::string parse_pin_name();
    pin_values parse_values();
    gl_function_ptr parse_function();
    gl_node_t* parse_expr();
    void reduce_products(expr_stack& stack);
    void reduce_sums(expr_stack& stack);
    gl_pin_t* parse_pin();
    gl_pins_ptr parse_pins();
    gl_seq_ptr parse_seq();
    gl_pins_ptr parse_control();
    gl_constraints_ptr parse_constraints();
    void parse_gate();
    void parse_latch();
};

std::string genlib_parser::parse_name() {
    if (!names_something(peek().kind))
        syntax_error();
    shift();
    return take().text;
}

double genlib_parser::parse_real() {
    genlib_token token = expect(GENLIB_REAL);
    shift();
    // The token may carry trailing whitespace; strtod stops at it.
    return strtod(token.text.c_str(), nullptr);
}

std::string genlib_parser::parse_pin_name() {
    // The scanner delivers "*" as the AND token, so a pin name written as a star has to be
    // recognised here and turned back into text.
    if (peek().kind == GENLIB_AND) {
        take();
        shift();
        return "*";
    }
    return parse_name();
}

pin_values genlib_parser::parse_values() {
    pin_values pin;
    for (double& value : pin.values)
        value = parse_real();
    return pin;
}

// The values are matched by position, so their order in the text is the order of these
// assignments. Both strings are fresh copies and the pin starts unlinked.
gl_pin_t* new_pin(const std::string& name, const char* phase, const pin_values& values) {
    gl_pin_t* pin = ALLOC(gl_pin_t, 1);
    pin->name = util_strsav(name.c_str());
    pin->phase = util_strsav(phase);
    pin->input_load = values.values[0];
    pin->max_load = values.values[1];
    pin->rise_block_delay = values.values[2];
    pin->rise_fanout_delay = values.values[3];
    pin->fall_block_delay = values.values[4];
    pin->fall_fanout_delay = values.values[5];
    pin->next = nullptr;
    return pin;
}

gl_function_ptr genlib_parser::parse_function() {
    /* name "=" expr ";" */
    std::string name = parse_name();
    expect(GENLIB_EQ);
    shift();
    // The handle keeps the tree owned while ";" is still to be checked; the record is allocated
    // after the last step that can raise a syntax error.
    gl_tree_ptr tree(parse_expr());
    expect(GENLIB_SEMI);
    shift();
    reduce(4);

    gl_function_ptr function(ALLOC(gl_function_t, 1));
    function->name = util_strsav(name.c_str());
    function->tree = tree.release();
    return function;
}

// Products bound first: "*" and juxtaposition, from the left.
void genlib_parser::reduce_products(expr_stack& stack) {
    // Stops at "(", "+" or the bottom of the stack. With "a + b c" stacked, b and c are joined and
    // the sum stays open, which is what makes products bind tighter.
    for (;;) {
        if (stack.size() >= 3 && stack.below(1) == AND_OP && stack.below(2) == EXPR) {
            gl_node_t* right = stack.pop();
            stack.pop();
            stack.top() = join(GL_AND, stack.top(), right);
            reduce(3);
        } else if (stack.size() >= 2 && stack.below(1) == EXPR) {
            gl_node_t* right = stack.pop();
            stack.top() = join(GL_AND, stack.top(), right);
            reduce(2);
        } else {
            return;
        }
    }
}

// Correct after reduce_products has run; otherwise the right side of "+" could still be an
// unfinished product.
void genlib_parser::reduce_sums(expr_stack& stack) {
    while (stack.size() >= 3 && stack.below(1) == OR_OP && stack.below(2) == EXPR) {
        gl_node_t* right = stack.pop();
        stack.pop();
        stack.top() = join(GL_OR, stack.top(), right);
        reduce(3);
    }
}

// An expression, by precedence on an explicit stack: "!" and "'" bind
// tightest, then "*" and juxtaposition, then "+", all from the left.
gl_node_t* genlib_parser::parse_expr() {
    expr_stack stack;
    auto push = [&](expr_symbol symbol, gl_node_t* tree) {
        // The entry goes on the stack before shift(), which may throw, so that the stack's
        // destructor already owns the tree.
        stack.entries.push_back({symbol, tree});
        shift();
    };

    for (;;) {
        /* an operand, after any "(" and "!" */
        genlib_token token = take();
        switch (token.kind) {
        case GENLIB_LPAREN:
            push(LPAREN, nullptr);
            // This continues the outer loop: an operand is still due after "(" or "!". The break
            // in the leaf cases leaves just the switch and goes on to what follows the operand.
            continue;
        case GENLIB_NOT:
            push(NOT, nullptr);
            continue;
        case GENLIB_NAME:
        case GENLIB_REAL: {
            gl_node_t* leaf = gl_alloc_leaf(token.text.c_str());
            gl_set_kind(leaf, GL_LEAF);
            push(EXPR, leaf);
            break;
        }
        case GENLIB_CONST0:
        case GENLIB_CONST1: {
            gl_node_t* leaf = gl_alloc_leaf(token.kind == GENLIB_CONST0 ? "0" : "1");
            gl_set_kind(leaf, token.kind == GENLIB_CONST0 ? GL_ZERO : GL_ONE);
            push(EXPR, leaf);
            break;
        }
        default:
            // Also rejects an empty expression, empty parentheses and an operator without a right
            // operand, because each puts a non-operand token here.
            syntax_error();
        }

        /* what follows a complete operand */
        for (;;) {
            genlib_token_kind next = peek().kind;
            // Pending "!" are applied before a following "'" is looked at, so "!a'" flips a twice.
            // The check runs again after a closed parenthesis, which lets "!(a+b)" complement the
            // whole sum.
            while (stack.size() >= 2 && stack.below(1) == NOT) {
                gl_node_t* operand = stack.pop();
                stack.pop();
                // Goes straight onto the entries without shift(), since reduce(2) below accounts
                // for "!" and its operand becoming one.
                stack.entries.push_back({EXPR, operand});
                complement(operand);
                reduce(2);
            }
            if (next == GENLIB_POST_NOT) {
                take();
                shift();
                complement(stack.top());
                reduce(2);
                continue;
            }
            if (next == GENLIB_RPAREN) {
                reduce_products(stack);
                reduce_sums(stack);
                // After both reductions a matching "(" must lie directly below the operand. For
                // "a)" the stack holds one entry and the parse fails.
                if (stack.size() < 2 || stack.below(1) != LPAREN)
                    syntax_error();
                take();
                shift();
                gl_node_t* inner = stack.pop();
                stack.pop();
                stack.entries.push_back({EXPR, inner});
                reduce(3);
                continue;
            }
            break;
        }

        genlib_token_kind next = peek().kind;
        if (next == GENLIB_AND || starts_operand(next)) {
            // Folding the product so far before the next factor is stacked makes "a b c" group as
            // (a b) c. An open "+" below is left alone: in "a+b*c" the sum waits until c has
            // joined b.
            reduce_products(stack);
            if (next == GENLIB_AND) {
                take();
                push(AND_OP, nullptr);
            }
            continue;
        }
        if (next == GENLIB_OR) {
            // Products first, then sums: "a+b*c+d" becomes a+(b*c) before the second "+" is
            // stacked, so sums too group from the left.
            reduce_products(stack);
            reduce_sums(stack);
            take();
            push(OR_OP, nullptr);
            continue;
        }

        /* the end of the expression */
        reduce_products(stack);
        reduce_sums(stack);
        // More than one entry means an unclosed "(", as in "(a;". The token that ended the
        // expression is left for the caller to check.
        if (stack.size() != 1)
            syntax_error();
        return stack.pop();
    }
}

gl_pin_t* genlib_parser::parse_pin() {
    /* PIN pin_name phase real*6 */
    expect(GENLIB_PIN);
    shift();
    std::string name = parse_pin_name();
    std::string phase = parse_name();
    // The comparison is exact and case-sensitive, and it comes before the six numbers are read.
    if (phase != "INV" && phase != "NONINV" && phase != "UNKNOWN")
        genlib_error("bad pin phase");
    pin_values values = parse_values();
    // Nine symbols: PIN, the name, the phase and six numbers.
    reduce(9);
    return new_pin(name, phase.c_str(), values);
}

// The PIN statements, the last one first.
gl_pins_ptr genlib_parser::parse_pins() {
    gl_pins_ptr pins;
    // Stands for the empty list, which takes a stack entry even when no PIN follows. Each pin then
    // adds one entry and reduce(2) folds it into the list, so long pin lists do not deepen the
    // stack.
    shift();
    while (peek().kind == GENLIB_PIN) {
        gl_pin_t* pin = parse_pin();
        // The old chain must be released before reset(), which would otherwise free the pins that
        // the new one now links to.
        pin->next = pins.release();
        pins.reset(pin);
        reduce(2);
    }
    return pins;
}

gl_seq_ptr genlib_parser::parse_seq() {
    /* SEQ name name latch_kind */
    expect(GENLIB_SEQ);
    shift();
    std::string input = parse_name();
    std::string output = parse_name();
    // Unlike the two names before it, the latch kind must be a GENLIB_NAME token.
    std::string word = expect(GENLIB_NAME).text;
    shift();
    // The text must use the long word; the record stores the two-letter code beside it.
    static const char* const kinds[][2] = {{"RISING_EDGE", "re"},
                                           {"FALLING_EDGE", "fe"},
                                           {"ACTIVE_HIGH", "ah"},
                                           {"ACTIVE_LOW", "al"},
                                           {"ASYNCH", "as"}};
    const char* kind = nullptr;
    for (const auto& pair : kinds)
        if (word == pair[0])
            kind = pair[1];
    if (!kind)
        genlib_error("latch type can only be re/fe/ah/al/as");
    reduce(4);

    gl_seq_ptr seq(ALLOC(gl_seq_t, 1));
    seq->input = util_strsav(input.c_str());
    seq->output = util_strsav(output.c_str());
    seq->kind = util_strsav(kind);
    return seq;
}

gl_pins_ptr genlib_parser::parse_control() {
    gl_pins_ptr control;
    if (peek().kind != GENLIB_CONTROL) {
        // A missing CONTROL is an empty rule that still takes one stack entry, so parse_latch can
        // count eight symbols either way. The handle returned is null.
        shift();
        return control;
    }
    /* CONTROL name real*6 */
    take();
    shift();
    std::string name = parse_name();
    pin_values values = parse_values();
    reduce(8);
    // The statement has no phase field, so the record gets "UNKNOWN".
    control.reset(new_pin(name, "UNKNOWN", values));
    return control;
}

// The CONSTRAINT statements, the last one first.
gl_constraints_ptr genlib_parser::parse_constraints() {
    gl_constraints_ptr constraints;
    shift();
    while (peek().kind == GENLIB_CONSTRAINT) {
        /* CONSTRAINT pin_name real real */
        take();
        shift();
        std::string name = parse_pin_name();
        double setup = parse_real();
        double hold = parse_real();
        reduce(4);
        gl_constraint_t* constraint = ALLOC(gl_constraint_t, 1);
        constraint->name = util_strsav(name.c_str());
        constraint->setup = setup;
        constraint->hold = hold;
        // Same order as in parse_pins: release the chain, link it, then own the new head.
        constraint->next = constraints.release();
        constraints.reset(constraint);
        reduce(2);
    }
    return constraints;
}

void genlib_parser::parse_gate() {
    /* GATE name real function pins, then the token after it */
    expect(GENLIB_GATE);
    shift();
    gl_string_ptr name(util_strsav(parse_name().c_str()));
    double area = parse_real();
    gl_function_ptr function = parse_function();
    // Looking for another PIN reads the token after the gate, so a bad character there stops the
    // parse before this gate is converted.
    gl_pins_ptr pins = parse_pins();
    reduce(5);
    // The first reduction makes the five parts one gate, the second adds it to the list begun in
    // parse_file. The net change per gate is zero, so library length does not count towards the
    // limit.
    reduce(2);

    // The converter receives raw pointers and the handles let go, so nothing here frees them
    // afterwards, even when conversion fails. Gates converted earlier are not undone.
    if (!gl_convert_gate_to_blif(name.release(), area, function.release(), pins.release(),
                                 global_use_nor))
        throw genlib_parse_error{};
}

void genlib_parser::parse_latch() {
    /* LATCH name real function pins seq control constraints */
    expect(GENLIB_LATCH);
    shift();
    gl_string_ptr name(util_strsav(parse_name().c_str()));
    double area = parse_real();
    gl_function_ptr function = parse_function();
    gl_pins_ptr pins = parse_pins();
    gl_seq_ptr seq = parse_seq();
    gl_pins_ptr control = parse_control();
    // Even without a CONSTRAINT this reads the token after the latch, as parse_pins does for a
    // gate.
    gl_constraints_ptr constraints = parse_constraints();
    reduce(8);
    reduce(2);

    if (!gl_convert_latch_to_blif(name.release(), area, function.release(), pins.release(),
                                  global_use_nor, seq.release(), control.release(),
                                  constraints.release()))
        throw genlib_parse_error{};
}

gl_function_ptr genlib_parser::parse_file() {
    /* a bare equation */
    if (names_something(peek().kind)) {
        // Taken in library mode too; genlib_parse_library then refuses the result. Errors inside
        // the equation are thus reported first.
        gl_function_ptr function = parse_function();
        if (peek().kind != GENLIB_END)
            syntax_error();
        return function;
    }
    if (!library)
        syntax_error();

    /* gates and latches up to the end */
    shift();
    for (;;) {
        switch (peek().kind) {
        case GENLIB_GATE:
            parse_gate();
            break;
        case GENLIB_LATCH:
            parse_latch();
            break;
        case GENLIB_END:
            // An empty library is accepted, since the end may come at once. Without library mode
            // this point is not reached, so a null result can come from a library parse alone.
            return nullptr;
        default:
            syntax_error();
        }
    }
}

// The file name registered for messages, kept aside while a string is
// parsed without one.
struct unregistered_filename {
    std::string saved;
    bool had_name = read_filename != nullptr;
    int saved_lineno = read_lineno;
    // The member initialisers have recorded had_name and the line number by now, and the name is
    // copied before its registration is cleared.
    unregistered_filename() {
        if (had_name)
            saved = read_filename;
        read_register_filename(nullptr);
    }
    // Runs on success and failure alike. The scanner raised read_lineno while reading the string;
    // it is put back last, after the name is registered again.
    ~unregistered_filename() {
        read_register_filename(had_name ? saved.c_str() : nullptr);
        read_lineno = saved_lineno;
    }
};

} // namespace

// Returns 1 on success and 0 after an error. The stream stays open for the caller to close, and
// the registered name, output stream and form choice remain set afterwards.
int genlib_parse_library(FILE* file, const char* file_name, FILE* out, int use_nor) {
    read_register_filename(file_name);
    gl_out_file = out;
    global_use_nor = use_nor;

    genlib_scanner scanner(file);
    genlib_parser parser(scanner, true);
    try {
        gl_function_ptr function = parser.parse_file();
        if (function) {
            /* an equation where gates were expected */
            genlib_error("syntax error");
        }
    } catch (const genlib_parse_error&) {
        return 0;
    }
    return 1;
}

int gl_convert_genlib_to_blif(const char* path, int use_nor) {
    FILE* file = fopen(path, "r");
    if (!file) {
        perror(path);
        return 0;
    }
    // Converted gates go to standard output. The file is closed whatever the result, because parse
    // errors come back as 0 and not as exceptions.
    int result = genlib_parse_library(file, path, stdout, use_nor);
    fclose(file);
    return result;
}

// The text must end in a null character and hold one equation such as "O=a+b;". On success the
// caller owns the tree and the name; on failure it gets 0 and both outputs are left untouched.
int gl_convert_expression_to_tree(const char* text, gl_node_t** tree_out, char** name_out) {
    unregistered_filename no_position;
    genlib_inp_ptr = text;
    genlib_inp_lim = text + strlen(text);

    genlib_scanner scanner;
    genlib_parser parser(scanner, false);
    gl_function_ptr function;
    try {
        function = parser.parse_file();
    } catch (const genlib_parse_error&) {
        // The pointers into the caller's text are cleared on both ways out, so that none outlives
        // the call.
        genlib_inp_ptr = genlib_inp_lim = nullptr;
        return 0;
    }
    genlib_inp_ptr = genlib_inp_lim = nullptr;

    /* the tree and the name leave the record */
    global_fct = function.get();
    *tree_out = global_fct->tree;
    *name_out = global_fct->name;
    // The record is freed when function goes out of scope. Clearing its fields keeps the tree and
    // name just handed out from being freed with it, and global_fct is reset so that it does not
    // dangle.
    global_fct->tree = nullptr;
    global_fct->name = nullptr;
    global_fct = nullptr;
    return 1;
}
