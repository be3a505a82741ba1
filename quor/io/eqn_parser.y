%code top {
// The equation grammar (bison source): statements naming the network,
// declaring the input and output orders and defining nodes by infix or
// prefix expressions, and the semantic actions that build the network.
}

%code requires {
#include <cstddef>

#include "list/list.h"

struct node_t;
}

%code {
#include <string>

#include "io/io_internal.h"
#include "network/network.h"
#include "node/node.h"
#include "util/util.h"

// The parse stack starts with 200 entries and doubles up to 10000; a deeper
// parse is the error "memory exhausted". Its blocks are held by the reader.
#define YYINITDEPTH 200
#define YYMAXDEPTH 10000
#define YYMALLOC eqn_stack_alloc
#define YYFREE eqn_stack_free

namespace {

enum eqn_operator_t { EQN_OR, EQN_AND, EQN_XOR, EQN_XNOR };

node_t* held(node_t* node) { return (node_t*)eqn_hold(node, EQN_NODE); }
node_t* taken(node_t* node) { return (node_t*)eqn_take(node); }
void release_name(char* name) { MMfree(eqn_take(name)); }

// The node a name stands for, found or created.
node_t* target_of(const char* name) { return read_find_or_create_node(eqn_reader.network, name); }

// A name in an expression: the positive literal of its node.
node_t* name_value(char* name) {
    node_t* value = node_literal(target_of(name), 1);
    release_name(name);
    return held(value);
}

node_t* constant_value(int phase) { return held(node_constant(phase)); }

// The two operands combined; both are released.
node_t* combined(eqn_operator_t op, node_t* left, node_t* right) {
    node_t* value = nullptr;
    switch (op) {
    case EQN_OR:
        value = node_or(left, right);
        break;
    case EQN_AND:
        value = node_and(left, right);
        break;
    case EQN_XOR:
        value = node_xor(left, right);
        break;
    case EQN_XNOR:
        value = node_xnor(left, right);
        break;
    }
    node_free(taken(left));
    node_free(taken(right));
    return held(value);
}

node_t* complemented(node_t* operand) {
    node_t* value = node_not(operand);
    node_free(taken(operand));
    return held(value);
}

// A new list holding the first item.
lsList_t* list_of(void* item, eqn_value_kind_t kind) {
    lsList_t* list = (lsList_t*)eqn_hold(lsCreate(), kind);
    if (item)
        lsNewEnd(list, (lsGeneric)eqn_take(item), nullptr);
    return list;
}

lsList_t* appended(lsList_t* list, void* item) {
    lsNewEnd(list, (lsGeneric)eqn_take(item), nullptr);
    return list;
}

// The operands of a prefix list combined from left to right; every operand
// is released.
node_t* prefix_value(eqn_operator_t op, lsList_t* operands) {
    eqn_take(operands);
    node_t* value = nullptr;
    for (lsHandle_t* item = operands->first; item; item = item->next) {
        node_t* operand = (node_t*)item->data;
        if (!value) {
            value = node_dup(operand);
            continue;
        }
        node_t* next = op == EQN_AND ? node_and(value, operand) : node_or(value, operand);
        node_free(value);
        value = next;
    }
    lsDestroy(operands, (lsFreeFn)node_free);
    return held(value);
}

[[noreturn]] void redefined(const char* name) {
    std::string message = std::string("Attempt to redefine '") + name + "'\n";
    EQN_yyerror(message.c_str());
}

// The node of the name takes the value's function, unless it has one.
void define(const char* name, node_t* value) {
    node_t* target = target_of(name);
    if (node_function(target) != FUNC_UNDEFINED)
        redefined(name);
    node_replace(target, taken(value));
}

// INORDER: each name becomes the next primary input.
void declare_inputs(lsList_t* names) {
    for (lsHandle_t* item = names->first; item; item = item->next) {
        node_t* target = target_of((char*)item->data);
        if (node_function(target) != FUNC_UNDEFINED)
            redefined((char*)item->data);
        network_change_node_type(eqn_reader.network, target, NODE_PI);
    }
    lsDestroy((lsList_t*)eqn_take(names), (lsFreeFn)MMfree);
}

// OUTORDER: each name's node joins the output-order list.
void declare_outputs(lsList_t* names) {
    for (lsHandle_t* item = names->first; item; item = item->next)
        lsNewEnd(eqn_reader.outputs, (lsGeneric)target_of((char*)item->data), nullptr);
    lsDestroy((lsList_t*)eqn_take(names), (lsFreeFn)MMfree);
}

} // namespace
}

%define api.prefix {EQN_yy}

%union {
    node_t* node;
    char* name;
    lsList_t* list;
}

%token <name> NAME
%token CONST_ZERO CONST_ONE KW_NAME KW_INORDER KW_OUTORDER KW_END
%token OPEN CLOSE SEMI ASSIGN NOT POSTNOT XNOR XOR AND OR

%type <node> expression prefix_expression
%type <list> names prefix_operands

/* loosest first; the tokens that can start an expression bind like AND, so
   that two expressions side by side are their AND */
%left OR
%left AND NAME OPEN NOT CONST_ZERO CONST_ONE
%left XOR XNOR
%precedence POSTNOT
%precedence PREFIX_NOT

%%

file:
      %empty
    | statements
    | statements KW_END SEMI
    | prefix_expression                         { define("SILLY", $1); }
    ;

statements:
      statement SEMI
    | statements statement SEMI
    ;

statement:
      %empty
    | KW_NAME ASSIGN NAME                       { network_set_name(eqn_reader.network, $3);
                                                  release_name($3); }
    | KW_INORDER ASSIGN names                   { declare_inputs($3); }
    | KW_OUTORDER ASSIGN names                  { declare_outputs($3); }
    | NAME ASSIGN expression                    { define($1, $3); release_name($1); }
    | OPEN ASSIGN NAME prefix_expression CLOSE  { define($3, $4); release_name($3); }
    ;

names:
      %empty                                    { $$ = list_of(nullptr, EQN_NAME_LIST); }
    | names NAME                                { $$ = appended($1, $2); }
    ;

expression:
      expression OR expression                  { $$ = combined(EQN_OR, $1, $3); }
    | expression AND expression                 { $$ = combined(EQN_AND, $1, $3); }
    | expression expression %prec AND           { $$ = combined(EQN_AND, $1, $2); }
    | expression XOR expression                 { $$ = combined(EQN_XOR, $1, $3); }
    | expression XNOR expression                { $$ = combined(EQN_XNOR, $1, $3); }
    | expression POSTNOT                        { $$ = complemented($1); }
    | NOT expression %prec PREFIX_NOT           { $$ = complemented($2); }
    | CONST_ZERO                                { $$ = constant_value(0); }
    | CONST_ONE                                 { $$ = constant_value(1); }
    | OPEN expression CLOSE                     { $$ = $2; }
    | NAME                                      { $$ = name_value($1); }
    ;

prefix_expression:
      OPEN AND prefix_operands CLOSE            { $$ = prefix_value(EQN_AND, $3); }
    | OPEN OR prefix_operands CLOSE             { $$ = prefix_value(EQN_OR, $3); }
    | OPEN NOT prefix_expression CLOSE          { $$ = complemented($3); }
    | CONST_ZERO                                { $$ = constant_value(0); }
    | CONST_ONE                                 { $$ = constant_value(1); }
    | OPEN CONST_ZERO CLOSE                     { $$ = constant_value(0); }
    | OPEN CONST_ONE CLOSE                      { $$ = constant_value(1); }
    | NAME                                      { $$ = name_value($1); }
    ;

prefix_operands:
      prefix_expression                         { $$ = list_of($1, EQN_NODE_LIST); }
    | prefix_operands prefix_expression         { $$ = appended($1, $2); }
    ;
