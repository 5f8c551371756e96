/* The description grammar. Every action hands its values to a builder of construct.h
   through runGuarded, so no exception leaves the generated parser. */

%code requires {
#include "asn1/ber.h"
#include "db/construct.h"
#include "scenario/scenario.h"
}

%code top {
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace {
// Set when the parser's stack could not be allocated, to tell it from the depth limit.
bool g_stackAllocFailed = false;
void* (*g_stackAllocator)(std::size_t) = nullptr;
void* stackAlloc(std::size_t size)
{
    void* p = g_stackAllocator ? g_stackAllocator(size) : std::malloc(size);
    if (!p)
        g_stackAllocFailed = true;
    return p;
}
} // namespace

#define YYMALLOC stackAlloc
#define YYFREE std::free
#define YYINITDEPTH 500
#define YYMAXDEPTH 10000
}

%code {
#include "db/lexer.h"
#include "db/tokens.h"
#include "error.h"

using namespace engine;
using namespace engine::db;

namespace {

// Takes a value out of its stack cell; an aborted parse then has nothing left to free.
template <typename T>
std::unique_ptr<T> own(T*& cell)
{
    std::unique_ptr<T> owned(cell);
    cell = nullptr;
    return owned;
}

template <typename T>
std::unique_ptr<T> ownExpr(T*& cell)
{
    return own(cell);
}

std::unique_ptr<TExpression> binary(int32_t code, TExpression*& left, TExpression*& right)
{
    auto l = own(left);
    auto r = own(right);
    if (build::pendingError() || !l || !r)
        return nullptr;
    return std::make_unique<TExpression>(code, std::move(l), std::move(r));
}

std::unique_ptr<TextAttr> makeText(std::string*& text, uint32_t indent)
{
    auto t = own(text);
    auto attr = std::make_unique<TextAttr>();
    attr->text = std::move(*t);
    attr->indent = static_cast<int32_t>(indent);
    return attr;
}

std::unique_ptr<TAttribute> exprAttr(int32_t kind, TExpression*& e)
{
    auto expression = own(e);
    if (build::pendingError())
        return nullptr;
    return TAttribute::withExpression(kind, std::move(expression));
}

template <typename T>
T* release(std::unique_ptr<T> p) { return p.release(); }

int zrdblex();
void zrdberror(const char* message);

} // namespace

#define G(...) runGuarded([&] { __VA_ARGS__; })

#define ZR_CHECK_KEYWORD(name, text) static_assert(int(TOK_##name) == int(engine::tok::name));
ZR_DB_KEYWORDS(ZR_CHECK_KEYWORD)
#undef ZR_CHECK_KEYWORD
static_assert(int(TOK_NUMBER) == int(engine::tok::NUMBER)
              && int(TOK_STRING) == int(engine::tok::STRING)
              && int(TOK_IDENT) == int(engine::tok::IDENT) && int(TOK_EQ) == int(engine::tok::EQ)
              && int(TOK_NE) == int(engine::tok::NE));
}

%define api.prefix {zrdb}
%define api.token.prefix {TOK_}
%define parse.error simple
%expect 0

%union {
    uint32_t num;
    int32_t ival;
    std::string* str;
    engine::db::TextAttr* text;
    engine::TExpression* expr;
    engine::TComponentRef* path;
    engine::TAttribute* attr;
    engine::StrCond* table;
    engine::db::FieldType* ftype;
    engine::db::ComponentItem* item;
    engine::db::ComponentList* comps;
    engine::NextProtocolCondition* layer;
    engine::db::LayerList* layers;
    engine::db::NameList* names;
    engine::db::FormatItem* fitem;
    engine::db::FormatItems* fitems;
    engine::TComplexId* cid;
    engine::db::ExprList* exprs;
    engine::TBerItem* ber;
    engine::TValueRange* range;
    engine::db::Presence* presence;
    engine::db::AssignmentList* assigns;
    engine::SignalAssignment* assign;
    engine::tOperator* op;
    engine::db::NameTexts* strs;
}

%destructor { delete $$; } <str> <text> <expr> <path> <attr> <table> <ftype> <item> <comps>
%destructor { delete $$; } <layer> <layers> <names> <fitem> <fitems> <cid> <exprs> <ber>
%destructor { delete $$; } <range> <presence> <assigns> <assign> <op> <strs>

%token APPLICATION 257 CHOICE 258 COMPONENTS 259 CONST 260 CONSTRUCTOR 261 CONTAINER 262
%token CONTEXT 263 DEC 264 DECODE_LENGTH 265 DEFAULT 266 ENCODE_VALUE 267 END 268
%token END_OF_PARAMETER 269 END_PROTOCOL 270 FIELD 271 FIXED 272 HEX 273 ID 274 ISUP 275
%token LENGTH 276 MAP 277 MAX_LENGTH 278 MESSAGE 279 MULTIPLE 280 NAME 281 NO 282 NUMBER_OF 283
%token OF 284 OPTIONAL 285 PARAMETER 286 PARAMETER_LENGTH 287 PRIMITIVE 288 PRIVATE 289
%token PROMPT 290 PROTOCOL 291 SCCP 292 SEQUENCE 293 SHORT 294 SINGLE_STRING 295 SIZE 296
%token SPACED 297 KW_STRING 298 TAG 299 TCAP 300 TEXT 301 TYPE 302 UNIVERSAL 303 VARIABLE 304
%token YES 305 MTP2 306 MTP3 307 SNT 308 SNM 309 RUNAME 310 ENGNAME 311 DSS1_LEVEL2 312
%token DSS1_LEVEL3 313 PROTOCOL_ID 314 TABLESTRING 315 APPEND 316 REPLACE 317 HUP 318 ERROR 319
%token HELP_ID 320 INAP 321 MUP 322 ABISL3 323 ENCODE_OPTIONAL 324 DEFAULT_VALUE 325
%token HASH_INCLUDE 326 CONDITION 327 INSTANCE 328 ENDINSTANCE 329 SPA 330 SPB 331 IN 332
%token OUT 333 FROM 334 TO 335 DELAY 336 ON 337 ARRIVE 338 GOTO 339 SWITCH 340 ENDSWITCH 341
%token COMMENT 342 SAVETO 343 HASH_DEFINE 344 INITIALIZATIONS 345 SIGNALS 346 SIGNAL 347
%token VALUE 348 TIMER 349 START 350 EXPIRE 351 CANCEL 352 HALT 353 PASS 354 FAIL 355 ASN 356
%token INTEGER 357 OCTET_STRING 358 IMPLICIT 359 EXPLICIT 360 EMPTY 361 V5 362 LAPV5 363
%token CASE 364 MESSAGE_LENGTH 365 SET_CURRENT_CALL_REFERENCE 366 ABISOM 367 LR 368 RL 369
%token TEST 370 CONTAINER_VALUE 371 FORWARD 372 SET 373 GET_LAPV5_INFO 374 LLC 375 MAC 376
%token IP 377 TCP 378 UDP 379 FORMAT 380 NONE 381 COLUMN 382 NEW_LEVEL 383 SEPARATED_BY 384
%token INAPNT 385 USER_LAYER_ID 386 INDENT 387 MAPNT 388
%token <num> NUMBER 389
%token <str> STRING 390 IDENT 391
%token EQ 392 NE 393

%left '|'
%left '&'
%left '^'
%left EQ NE
%left '<' '>'
%left '+' '-'
%left '*' '/' '%'
%precedence '!'
%left '.'

%type <ival> bit_kind asn_kind layer_kind yes_no short_attr help_opt compare_op bit_order_opt
%type <ival> fixed_opt component_ref field_def container_def set_def choice_def forward_def
%type <ival> name_item tag_attr
%type <num> length_attr id_attr
%type <str> name_attr signal_head forward_target
%type <text> text_attr text_opt
%type <expr> expr builtin value_attr condition_opt value_opt
%type <path> path
%type <attr> attributes_opt attributes attribute default_value_attr encode_value_attr
%type <attr> error_attr optional_attr encode_optional_attr multiple_attr tag_ref_attr
%type <attr> length_ref_attr length_expr_attr tablestring_attr new_level_attr end_attr selector
%type <table> value_table value_entry
%type <ftype> field_type
%type <item> component alternative
%type <comps> components_opt components alternatives_opt alternatives
%type <layer> layer_choice
%type <layers> layer_choices
%type <names> fixed_part variable_part optional_part name_list
%type <fitem> format_item format_kind column_item mode_item
%type <fitems> format_items
%type <cid> dotted_name
%type <exprs> expr_list
%type <ber> ber_tag
%type <range> size_opt
%type <presence> presence_opt
%type <assigns> assignments
%type <assign> assignment
%type <op> statement_list statements statement receive_stmt send_stmt condition_stmt delay_stmt
%type <op> goto_stmt switch_stmt arrivals arrival label_stmt block_stmt comment_stmt
%type <op> comment_items comment_item start_stmt expire_stmt cancel_stmt halt_stmt pass_stmt
%type <op> fail_stmt
%type <strs> signal_names
%type <ival> tag_class tag_number_opt receive_mode anonymous_choice

%start description

%%

/* Top level */

description
    : protocol_block
    | init_section
    | init_section description
    | protocol_block description
    | signal_sections
    ;

init_section
    : INITIALIZATIONS expansion_off init_items expansion_on END
    ;

expansion_off : %empty { lexer().setExpansion(false); } ;
expansion_on : %empty { lexer().setExpansion(true); } ;

init_items : init_item | init_item init_items ;

init_item : IDENT STRING { own($1); own($2); } ;

signal_sections : signal_section | signal_section signal_sections ;

signal_section
    : layer_kind SIGNALS { G(build::signalSection($1)); } output_items END
    ;

output_items : output_item | output_item output_items ;

output_item
    : signal_head condition_opt value_attr
        { auto n = own($1); auto c = own($2); auto v = own($3);
          G(build::outputItem(std::move(n), std::move(c), std::move(v), nullptr, nullptr)); }
    | signal_head condition_opt value_attr TEXT ':' value_table
        { auto n = own($1); auto c = own($2); auto v = own($3); auto t = own($6);
          G(build::outputItem(std::move(n), std::move(c), std::move(v), std::move(t), nullptr)); }
    | signal_head condition_opt value_attr TEXT ':' IDENT
        { auto n = own($1); auto c = own($2); auto v = own($3); auto f = own($6);
          G(build::outputItem(std::move(n), std::move(c), std::move(v), nullptr, std::move(f))); }
    ;

signal_head : SIGNAL IDENT { $$ = $2; } ;

value_attr : VALUE ':' expr { $$ = $3; } ;

condition_opt
    : %empty { $$ = nullptr; }
    | CONDITION ':' expr { $$ = $3; }
    ;

/* Protocol blocks */

protocol_block
    : protocol_header signal_part timer_decls instances_opt
    | protocol_header const_section signal_part timer_decls instances_opt
    ;

protocol_header
    : PROTOCOL protocol_spec END_PROTOCOL { G(build::endProtocol()); }
    ;

protocol_spec
    : %empty
    | bit_kind STRING header_options { auto n = own($2); G(build::createProtocol($1, std::move(n))); }
      bit_body
    | asn_kind STRING header_options { auto n = own($2); G(build::createProtocol($1, std::move(n))); }
      asn_body
    ;

bit_kind
    : TEST { $$ = TOK_TEST; } | ISUP { $$ = TOK_ISUP; } | SCCP { $$ = TOK_SCCP; }
    | MTP2 { $$ = TOK_MTP2; } | DSS1_LEVEL2 { $$ = TOK_DSS1_LEVEL2; }
    | DSS1_LEVEL3 { $$ = TOK_DSS1_LEVEL3; } | ABISL3 { $$ = TOK_ABISL3; }
    | ABISOM { $$ = TOK_ABISOM; } | HUP { $$ = TOK_HUP; } | MTP3 { $$ = TOK_MTP3; }
    | SNT { $$ = TOK_SNT; } | SNM { $$ = TOK_SNM; } | INAPNT { $$ = TOK_INAPNT; }
    | MAPNT { $$ = TOK_MAPNT; } | MUP { $$ = TOK_MUP; } | V5 { $$ = TOK_V5; }
    | LAPV5 { $$ = TOK_LAPV5; } | LLC { $$ = TOK_LLC; } | MAC { $$ = TOK_MAC; }
    | IP { $$ = TOK_IP; } | TCP { $$ = TOK_TCP; } | UDP { $$ = TOK_UDP; }
    ;

asn_kind : TCAP { $$ = TOK_TCAP; } | MAP { $$ = TOK_MAP; } | INAP { $$ = TOK_INAP; } ;

header_options
    : %empty
    | runame engname
    | engname runame
    | engname
    | runame
    | protocol_id runame engname
    | protocol_id engname runame
    | protocol_id engname
    | protocol_id runame
    | runame engname protocol_id
    | engname runame protocol_id
    | engname protocol_id
    | runame protocol_id
    ;

runame : RUNAME STRING { auto t = own($2); G(build::runame(std::move(t))); } ;
engname : ENGNAME STRING { auto t = own($2); G(build::engname(std::move(t))); } ;
protocol_id : PROTOCOL_ID NUMBER { G(build::protocolId($2)); } ;

bit_body : %empty | definitions ;

definitions : definition | definitions definition ;

definition
    : const_section
    | field_def {}
    | container_def {}
    | choice_def {}
    | set_def {}
    | forward_def {}
    | parameter_def
    | message_def
    | user_layer_def
    | sequence_def
    | primitive_def
    | constructor_def
    | named_choice
    ;

asn_body : asn_definitions_opt asn_message ;

asn_definitions_opt : %empty | asn_definitions ;

asn_definitions : asn_definition | asn_definitions asn_definition ;

asn_definition
    : const_section
    | field_def {}
    | container_def {}
    | sequence_def
    | primitive_def
    | constructor_def
    | named_choice
    ;

asn_message : MESSAGE mark anonymous_choice END { G(build::asnMessage($3)); } ;

const_section : CONST const_items END ;

const_items : const_item | const_items const_item ;

const_item : IDENT '=' NUMBER { auto n = own($1); G(build::constant(std::move(n), $3)); } ;

user_layer_def
    : USER_LAYER_ID layer_choices END { auto l = own($2); G(build::userLayer(std::move(l))); }
    ;

layer_choices
    : layer_choice
        { auto c = own($1); $$ = nullptr;
          G(auto l = std::make_unique<LayerList>(); if (c) l->push_back(std::move(*c));
            $$ = release(std::move(l))); }
    | layer_choice ';'
        { auto c = own($1); $$ = nullptr;
          G(auto l = std::make_unique<LayerList>(); if (c) l->push_back(std::move(*c));
            $$ = release(std::move(l))); }
    | layer_choice ';' layer_choices
        { auto c = own($1); auto l = own($3); $$ = nullptr;
          G(if (l && c) l->insert(l->begin(), std::move(*c)); $$ = release(std::move(l))); }
    ;

layer_choice
    : expr ':' layer_kind
        { auto e = own($1); $$ = nullptr;
          G(auto c = std::make_unique<NextProtocolCondition>(); c->condition = std::move(e);
            c->protocolId = build::layerKind($3); $$ = release(std::move(c))); }
    ;

layer_kind
    : ISUP { $$ = TOK_ISUP; } | SCCP { $$ = TOK_SCCP; } | TCAP { $$ = TOK_TCAP; }
    | MAP { $$ = TOK_MAP; } | MTP2 { $$ = TOK_MTP2; } | DSS1_LEVEL2 { $$ = TOK_DSS1_LEVEL2; }
    | DSS1_LEVEL3 { $$ = TOK_DSS1_LEVEL3; } | ABISL3 { $$ = TOK_ABISL3; }
    | HUP { $$ = TOK_HUP; } | MTP3 { $$ = TOK_MTP3; } | SNT { $$ = TOK_SNT; }
    | SNM { $$ = TOK_SNM; } | INAP { $$ = TOK_INAP; } | INAPNT { $$ = TOK_INAPNT; }
    | MAPNT { $$ = TOK_MAPNT; } | MUP { $$ = TOK_MUP; } | V5 { $$ = TOK_V5; }
    | LAPV5 { $$ = TOK_LAPV5; } | LLC { $$ = TOK_LLC; } | MAC { $$ = TOK_MAC; }
    | IP { $$ = TOK_IP; } | UDP { $$ = TOK_UDP; } | TCP { $$ = TOK_TCP; }
    ;

mark : %empty { lexer().markStatement(); } ;

/* Bit-level definitions */

field_def
    : FIELD mark short_attr { G(build::fieldShort($3 != 0)); }
      name_attr { auto n = own($5); G(build::fieldName(std::move(n))); }
      text_attr { auto t = own($7); G(build::fieldText(std::move(t))); }
      length_attr { G(build::fieldLength($9)); }
      help_opt TYPE ':' field_type END
        { auto t = own($14); $$ = 0; G($$ = build::fieldEnd(std::move(t))); }
    ;

short_attr : SHORT ':' yes_no { $$ = $3; } ;

yes_no : YES { $$ = 1; } | NO { $$ = 0; } ;

name_attr : NAME ':' IDENT { $$ = $3; } ;

text_attr
    : TEXT ':' STRING { $$ = nullptr; G($$ = release(makeText($3, 0))); }
    | TEXT ':' STRING INDENT ':' NUMBER { $$ = nullptr; G($$ = release(makeText($3, $6))); }
    ;

text_opt
    : %empty { $$ = nullptr; }
    | TEXT ':' STRING { $$ = nullptr; G($$ = release(makeText($3, 0))); }
    | TEXT ':' STRING INDENT ':' NUMBER { $$ = nullptr; G($$ = release(makeText($3, $6))); }
    ;

length_attr : LENGTH ':' NUMBER { $$ = $3; } ;

help_opt
    : %empty { $$ = -1; }
    | HELP_ID ':' NUMBER { $$ = static_cast<int32_t>($3); }
    ;

field_type
    : DEC tablestring_opt
        { $$ = nullptr; G(auto t = std::make_unique<FieldType>(); t->format = 1;
                          $$ = release(std::move(t))); }
    | HEX tablestring_opt
        { $$ = nullptr; G(auto t = std::make_unique<FieldType>(); t->format = 2;
                          $$ = release(std::move(t))); }
    | KW_STRING value_table tablestring_opt
        { auto v = own($2); $$ = nullptr;
          G(auto t = std::make_unique<FieldType>(); t->format = 3; t->display = 0;
            t->table = std::move(v); $$ = release(std::move(t))); }
    | KW_STRING DEC value_table tablestring_opt
        { auto v = own($3); $$ = nullptr;
          G(auto t = std::make_unique<FieldType>(); t->format = 3; t->display = 2;
            t->table = std::move(v); $$ = release(std::move(t))); }
    | KW_STRING HEX value_table tablestring_opt
        { auto v = own($3); $$ = nullptr;
          G(auto t = std::make_unique<FieldType>(); t->format = 3; t->display = 1;
            t->table = std::move(v); $$ = release(std::move(t))); }
    ;

tablestring_opt
    : %empty
    | TABLESTRING NUMBER { G(build::tableString($2)); }
    | TABLESTRING ':' NUMBER { G(build::tableString($3)); }
    | TABLESTRING NUMBER '[' table_mode ']' { G(build::tableString($2)); }
    | TABLESTRING ':' NUMBER '[' table_mode ']' { G(build::tableString($3)); }
    ;

table_mode
    : APPEND { G(build::tableMode(0, nullptr)); }
    | REPLACE { G(build::tableMode(1, nullptr)); }
    | APPEND STRING { auto s = own($2); G(build::tableMode(0, std::move(s))); }
    | REPLACE STRING { auto s = own($2); G(build::tableMode(1, std::move(s))); }
    ;

value_table
    : value_entry { $$ = $1; }
    | value_table value_entry
        { auto t = own($1); auto e = own($2); if (t && e) t->append(std::move(e));
          $$ = t.release(); }
    ;

value_entry
    : compare_op NUMBER ':' STRING
        { auto s = own($4); $$ = nullptr;
          G($$ = release(build::valueEntry($1, $2, std::move(s), false))); }
    | compare_op NUMBER ':' STRING ERROR
        { auto s = own($4); $$ = nullptr;
          G($$ = release(build::valueEntry($1, $2, std::move(s), true))); }
    ;

compare_op : '=' { $$ = '='; } | '>' { $$ = '>'; } | '<' { $$ = '<'; } ;

container_def
    : CONTAINER bit_order_opt name_attr help_opt components_opt value_opt END
        { auto n = own($3); auto c = own($5); auto v = own($6); $$ = 0;
          G($$ = build::container($2, std::move(n), nullptr, $4, std::move(c), std::move(v))); }
    | CONTAINER bit_order_opt name_attr text_attr help_opt components_opt value_opt END
        { auto n = own($3); auto t = own($4); auto c = own($6); auto v = own($7); $$ = 0;
          G($$ = build::container($2, std::move(n), std::move(t), $5, std::move(c),
                                  std::move(v))); }
    ;

bit_order_opt
    : %empty { $$ = 0; }
    | ':' LR { $$ = 1; }
    | ':' RL { $$ = 2; }
    ;

value_opt
    : %empty { $$ = nullptr; }
    | VALUE expr { $$ = $2; }
    ;

components_opt
    : %empty { $$ = nullptr; }
    | COMPONENTS ':' components { $$ = $3; }
    ;

components
    : component
        { auto i = own($1); $$ = nullptr;
          G(auto l = std::make_unique<ComponentList>(); if (i) l->push_back(std::move(*i));
            $$ = release(std::move(l))); }
    | components component
        { auto l = own($1); auto i = own($2); $$ = nullptr;
          G(if (l && i) l->push_back(std::move(*i)); $$ = release(std::move(l))); }
    ;

component
    : component_ref attributes_opt ';'
        { auto a = own($2); $$ = nullptr;
          G(auto i = std::make_unique<ComponentItem>(); i->id = $1; i->attributes = std::move(a);
            $$ = release(std::move(i))); }
    ;

component_ref
    : container_def { $$ = $1; }
    | set_def { $$ = $1; }
    | choice_def { $$ = $1; }
    | field_def { $$ = $1; }
    | forward_def { $$ = $1; }
    | IDENT { auto n = own($1); $$ = 0; G($$ = build::knownName(std::move(n))); }
    ;

set_def
    : SET name_attr text_opt tag_attr alternatives_opt END
        { auto n = own($2); auto t = own($3); auto a = own($5); $$ = 0;
          G($$ = build::setOrChoice(false, std::move(n), std::move(t), $4, std::move(a))); }
    ;

choice_def
    : CHOICE name_attr text_opt tag_attr alternatives_opt END
        { auto n = own($2); auto t = own($3); auto a = own($5); $$ = 0;
          G($$ = build::setOrChoice(true, std::move(n), std::move(t), $4, std::move(a))); }
    ;

tag_attr : TAG ':' component_ref { $$ = $3; } ;

alternatives_opt
    : %empty { $$ = nullptr; }
    | COMPONENTS ':' alternatives { $$ = $3; }
    ;

alternatives
    : alternative
        { auto i = own($1); $$ = nullptr;
          G(auto l = std::make_unique<ComponentList>(); if (i) l->push_back(std::move(*i));
            $$ = release(std::move(l))); }
    | alternative ';'
        { auto i = own($1); $$ = nullptr;
          G(auto l = std::make_unique<ComponentList>(); if (i) l->push_back(std::move(*i));
            $$ = release(std::move(l))); }
    | alternative ';' alternatives
        { auto i = own($1); auto l = own($3); $$ = nullptr;
          G(if (l && i) l->insert(l->begin(), std::move(*i)); $$ = release(std::move(l))); }
    ;

alternative
    : selector component_ref attributes_opt
        { auto s = own($1); auto a = own($3); $$ = nullptr;
          G(if (s && a) s->append(std::move(a));
            auto i = std::make_unique<ComponentItem>(); i->id = $2; i->attributes = std::move(s);
            $$ = release(std::move(i))); }
    ;

selector
    : '[' expr ']'
        { auto e = own($2); $$ = nullptr;
          G(if (!build::pendingError()) $$ = release(TAttribute::tag(-1, std::move(e)))); }
    | '[' DEFAULT ']'
        { $$ = nullptr; G(if (!build::pendingError()) $$ = release(TAttribute::tag(-1, nullptr))); }
    ;

forward_def
    : FORWARD forward_target { auto n = own($2); $$ = 0; G($$ = build::forward(std::move(n))); }
    ;

forward_target
    : CONTAINER IDENT { $$ = $2; }
    | SET IDENT { $$ = $2; }
    | IDENT { $$ = $1; }
    ;

parameter_def
    : PARAMETER fixed_opt id_attr name_attr text_attr components_opt END
        { auto n = own($4); auto t = own($5); auto c = own($6);
          G(build::parameter($2 != 0, $3, std::move(n), std::move(t), std::move(c))); }
    ;

fixed_opt : %empty { $$ = 0; } | ':' FIXED { $$ = 1; } ;

id_attr : ID ':' NUMBER { $$ = $3; } ;

message_def
    : MESSAGE mark id_attr fixed_part variable_part optional_part
        { auto f = own($4); auto v = own($5); auto o = own($6);
          G(build::message($3, std::move(f), std::move(v), std::move(o))); }
      END
    ;

fixed_part : %empty { $$ = nullptr; } | FIXED ':' name_list { $$ = $3; } ;
variable_part : %empty { $$ = nullptr; } | VARIABLE ':' name_list { $$ = $3; } ;
optional_part : %empty { $$ = nullptr; } | OPTIONAL ':' name_list { $$ = $3; } ;

name_list
    : name_item ';'
        { $$ = nullptr; G(auto l = std::make_unique<NameList>(); l->push_back($1);
                          $$ = release(std::move(l))); }
    | name_list name_item ';'
        { auto l = own($1); $$ = nullptr; G(if (l) l->push_back($2); $$ = release(std::move(l))); }
    ;

name_item : IDENT { auto n = own($1); $$ = 0; G($$ = build::knownName(std::move(n))); } ;

/* Attributes */

attributes_opt
    : %empty { $$ = nullptr; }
    | '[' attributes ']' { $$ = $2; }
    ;

attributes
    : attribute { $$ = $1; }
    | attribute attributes
        { auto a = own($1); auto rest = own($2); if (a && rest) a->append(std::move(rest));
          $$ = a.release(); }
    ;

attribute
    : default_value_attr { $$ = $1; }
    | encode_value_attr { $$ = $1; }
    | error_attr { $$ = $1; }
    | optional_attr { $$ = $1; }
    | multiple_attr { $$ = $1; }
    | encode_optional_attr { $$ = $1; }
    | tag_ref_attr { $$ = $1; }
    | length_ref_attr { $$ = $1; }
    | length_expr_attr { $$ = $1; }
    | tablestring_attr { $$ = $1; }
    | new_level_attr { $$ = $1; }
    | end_attr { $$ = $1; }
    ;

default_value_attr
    : DEFAULT_VALUE '(' expr ')' { $$ = nullptr; G($$ = release(exprAttr(TAttribute::DefaultValue, $3))); }
    ;
encode_value_attr
    : ENCODE_VALUE '(' expr ')' { $$ = nullptr; G($$ = release(exprAttr(TAttribute::EncodeValue, $3))); }
    ;
error_attr
    : ERROR '(' expr ')' { $$ = nullptr; G($$ = release(exprAttr(TAttribute::Error, $3))); }
    ;
optional_attr
    : OPTIONAL '(' expr ')' { $$ = nullptr; G($$ = release(exprAttr(TAttribute::Optional, $3))); }
    | OPTIONAL
        { $$ = nullptr;
          G(if (!build::pendingError())
              $$ = release(TAttribute::withExpression(TAttribute::Optional, nullptr))); }
    ;
encode_optional_attr
    : ENCODE_OPTIONAL
        { $$ = nullptr;
          G(if (!build::pendingError())
              $$ = release(TAttribute::withExpression(TAttribute::EncodeOptional, nullptr))); }
    | ENCODE_OPTIONAL '(' expr ')'
        { $$ = nullptr; G($$ = release(exprAttr(TAttribute::EncodeOptional, $3))); }
    ;

multiple_attr
    : MULTIPLE '(' SPACED '=' yes_no ';' SINGLE_STRING '=' yes_no ';' MAX_LENGTH '=' NUMBER ';'
      DECODE_LENGTH '=' expr ';' PROMPT '=' STRING ')'
        { auto count = own($17); auto prompt = own($21); $$ = nullptr;
          G(if (!build::pendingError())
              $$ = release(TAttribute::multiple($5 ? " " : "", $9 != 0,
                                                static_cast<int32_t>($13), std::move(count),
                                                std::move(*prompt)))); }
    | MULTIPLE '(' SEPARATED_BY '=' STRING ';' SINGLE_STRING '=' yes_no ';' MAX_LENGTH '='
      NUMBER ';' DECODE_LENGTH '=' expr ';' PROMPT '=' STRING ')'
        { auto separator = own($5); auto count = own($17); auto prompt = own($21); $$ = nullptr;
          G(if (!build::pendingError())
              $$ = release(TAttribute::multiple(std::move(*separator), $9 != 0,
                                                static_cast<int32_t>($13), std::move(count),
                                                std::move(*prompt)))); }
    ;

tag_ref_attr
    : TAG IDENT
        { auto n = own($2); $$ = nullptr;
          G(const int id = build::knownName(std::move(n));
            if (!build::pendingError()) $$ = release(TAttribute::tag(id, nullptr))); }
    | TAG '=' expr IDENT
        { auto e = own($3); auto n = own($4); $$ = nullptr;
          G(const int id = build::knownName(std::move(n));
            if (!build::pendingError()) $$ = release(TAttribute::tag(id, std::move(e)))); }
    ;

length_ref_attr
    : LENGTH IDENT
        { auto n = own($2); $$ = nullptr;
          G(const int id = build::knownName(std::move(n));
            if (!build::pendingError()) $$ = release(TAttribute::lengthIdent(id))); }
    ;

length_expr_attr
    : LENGTH '=' expr { $$ = nullptr; G($$ = release(exprAttr(TAttribute::LengthExpr, $3))); }
    ;

tablestring_attr
    : TABLESTRING '(' format_items ')'
        { auto f = own($3); $$ = nullptr; G($$ = release(build::tableStringAttr(std::move(f)))); }
    ;

format_items
    : format_item
        { auto i = own($1); $$ = nullptr;
          G(auto l = std::make_unique<FormatItems>(); if (i) l->push_back(std::move(*i));
            $$ = release(std::move(l))); }
    | format_item ',' format_items
        { auto i = own($1); auto l = own($3); $$ = nullptr;
          G(if (l && i) l->insert(l->begin(), std::move(*i)); $$ = release(std::move(l))); }
    ;

format_item
    : format_kind { $$ = $1; }
    | column_item { $$ = $1; }
    | mode_item { $$ = $1; }
    ;

format_kind
    : FORMAT HEX { $$ = nullptr; G($$ = new FormatItem{FormatItem::Format, 2, {}}); }
    | FORMAT DEC { $$ = nullptr; G($$ = new FormatItem{FormatItem::Format, 1, {}}); }
    | FORMAT NONE { $$ = nullptr; G($$ = new FormatItem{FormatItem::Format, 4, {}}); }
    ;

column_item
    : COLUMN NUMBER
        { $$ = nullptr; G($$ = new FormatItem{FormatItem::Column, static_cast<int32_t>($2), {}}); }
    ;

mode_item
    : APPEND { $$ = nullptr; G($$ = new FormatItem{FormatItem::Mode, 0, {}}); }
    | APPEND STRING
        { auto s = own($2); $$ = nullptr; G($$ = new FormatItem{FormatItem::Mode, 0, std::move(*s)}); }
    | REPLACE { $$ = nullptr; G($$ = new FormatItem{FormatItem::Mode, 1, {}}); }
    | REPLACE STRING
        { auto s = own($2); $$ = nullptr; G($$ = new FormatItem{FormatItem::Mode, 1, std::move(*s)}); }
    ;

new_level_attr
    : NEW_LEVEL '(' STRING ')'
        { auto s = own($3); $$ = nullptr;
          G(if (!build::pendingError()) {
              std::string title = std::move(*s);
              cutText(title, TAttribute::kTextLimit);
              $$ = release(TAttribute::newLevel(std::move(title)));
          }); }
    ;

end_attr
    : END { $$ = nullptr; G(if (!build::pendingError()) $$ = release(TAttribute::end())); }
    ;

/* Expressions */

expr
    : NUMBER
        { $$ = nullptr;
          G(if (!build::pendingError())
              $$ = new TConstExpr(static_cast<int32_t>($1))); }
    | path { $$ = $1; }
    | builtin { $$ = $1; }
    | '(' expr ')' { $$ = $2; }
    | '!' expr
        { auto e = own($2); $$ = nullptr;
          G(if (e) $$ = new TExpression(TExpression::Not, std::move(e), nullptr)); }
    | expr '+' expr { $$ = nullptr; G($$ = release(binary(TExpression::Add, $1, $3))); }
    | expr '-' expr { $$ = nullptr; G($$ = release(binary(TExpression::Sub, $1, $3))); }
    | expr '*' expr { $$ = nullptr; G($$ = release(binary(TExpression::Mul, $1, $3))); }
    | expr '/' expr { $$ = nullptr; G($$ = release(binary(TExpression::Div, $1, $3))); }
    | expr '%' expr { $$ = nullptr; G($$ = release(binary(TExpression::Mod, $1, $3))); }
    | expr '&' expr { $$ = nullptr; G($$ = release(binary(TExpression::And, $1, $3))); }
    | expr '|' expr { $$ = nullptr; G($$ = release(binary(TExpression::Or, $1, $3))); }
    | expr '^' expr { $$ = nullptr; G($$ = release(binary(TExpression::Xor, $1, $3))); }
    | expr '<' expr { $$ = nullptr; G($$ = release(binary(TExpression::Less, $1, $3))); }
    | expr '>' expr { $$ = nullptr; G($$ = release(binary(TExpression::Greater, $1, $3))); }
    | expr EQ expr { $$ = nullptr; G($$ = release(binary(TExpression::Equal, $1, $3))); }
    | expr NE expr { $$ = nullptr; G($$ = release(binary(TExpression::NotEqual, $1, $3))); }
    ;

builtin
    : END_OF_PARAMETER '(' ')' { $$ = nullptr; G($$ = new TEndOfParameter()); }
    | PARAMETER_LENGTH '(' ')' { $$ = nullptr; G($$ = new TParameterLength()); }
    | CONTAINER_VALUE '(' ')' { $$ = nullptr; G($$ = new TContainerValue()); }
    | MESSAGE_LENGTH '(' ')' { $$ = nullptr; G($$ = new TMessageLength()); }
    | GET_LAPV5_INFO '(' ')' { $$ = nullptr; G($$ = new TLapV5Info()); }
    | NUMBER_OF '(' path ')'
        { auto p = own($3); $$ = nullptr;
          G(if (p) $$ = new TNumberOf(std::move(p))); }
    ;

path
    : IDENT { auto n = own($1); $$ = nullptr; G($$ = release(build::pathName(std::move(n), 0))); }
    | IDENT '[' NUMBER ']'
        { auto n = own($1); $$ = nullptr; G($$ = release(build::pathName(std::move(n), $3))); }
    | path '.' path
        { auto a = own($1); auto b = own($3); if (a && b) a->join(std::move(b)); $$ = a.release(); }
    | '^' { $$ = nullptr; G($$ = new TComponentRef(0, 0, true)); }
    ;

expr_list
    : expr
        { auto e = own($1); $$ = nullptr;
          G(auto l = std::make_unique<ExprList>(); l->push_back(std::move(e));
            $$ = release(std::move(l))); }
    | expr ',' expr_list
        { auto e = own($1); auto l = own($3); $$ = nullptr;
          G(if (l) l->insert(l->begin(), std::move(e)); $$ = release(std::move(l))); }
    ;

dotted_name
    : IDENT '.' IDENT
        { auto a = own($1); auto b = own($3); $$ = nullptr;
          G(const int x = build::knownName(std::move(a)); const int y = build::knownName(std::move(b));
            if (!build::pendingError()) $$ = new TComplexId(x, y)); }
    | dotted_name '.' IDENT
        { auto d = own($1); auto b = own($3); $$ = nullptr;
          G(const int y = build::knownName(std::move(b)); if (d && !build::pendingError()) d->append(y);
            $$ = d.release()); }
    ;

/* ASN.1 (BER) definitions */

sequence_def
    : SEQUENCE mark IDENT size_opt { auto n = own($3); G(build::asnNewName(std::move(n))); }
      OF IDENT { auto r = own($4); auto e = own($7); G(build::sequence(std::move(r), std::move(e))); }
    ;

size_opt
    : %empty { $$ = nullptr; }
    | SIZE '(' NUMBER ',' NUMBER ')' { $$ = nullptr; G($$ = new TValueRange($3, $5)); }
    ;

primitive_def
    : PRIMITIVE mark ber_tag name_attr { auto n = own($4); G(build::asnNewName(std::move(n))); }
      text_attr { auto tag = own($3); auto t = own($6); G(build::captureBer(std::move(tag), std::move(t))); }
      TYPE ':' primitive_type help_opt { G(build::primitiveAdd()); } END
    ;

primitive_type
    : HEX tablestring_opt { G(build::primitiveCreate(2)); }
    | DEC tablestring_opt { G(build::primitiveCreate(1)); }
    | KW_STRING tablestring_opt { G(build::primitiveCreate(3)); }
      value_table { auto t = own($4); G(build::primitiveTable(std::move(t))); }
    | CONTAINER IDENT { auto n = own($2); G(build::primitiveContainer(std::move(n))); }
    ;

constructor_def
    : CONSTRUCTOR mark ber_tag name_attr { auto n = own($4); G(build::asnNewName(std::move(n))); }
      text_attr { auto tag = own($3); auto t = own($6); G(build::constructorCreate(std::move(tag), std::move(t))); }
      help_opt elements_opt { G(build::constructorAdd()); } END
    ;

ber_tag
    : TAG ':' '[' tag_class ',' NUMBER ']' { $$ = nullptr; G($$ = release(build::berTag($4, $6))); }
    ;

tag_class
    : UNIVERSAL { $$ = 0; } | APPLICATION { $$ = 1; } | CONTEXT { $$ = 2; } | PRIVATE { $$ = 3; }
    ;

elements_opt : %empty | COMPONENTS ':' elements ;

elements : element | elements element ;

element
    : IDENT { auto n = own($1); $<ival>$ = 0; G($<ival>$ = build::knownName(std::move(n))); }
      tag_number_opt presence_opt ';'
        { auto p = own($4); G(build::constructorElement($<ival>2, $3, std::move(p))); }
    | anonymous_choice presence_opt ';'
        { auto p = own($2); G(build::constructorElement($1, -1, std::move(p))); }
    ;

tag_number_opt
    : %empty { $$ = -1; }
    | '[' NUMBER ']' { $$ = static_cast<int32_t>($2); }
    ;

presence_opt
    : %empty { $$ = nullptr; }
    | OPTIONAL
        { $$ = nullptr; G(auto p = std::make_unique<Presence>(); p->kind = Presence::Optional;
                          $$ = release(std::move(p))); }
    | OPTIONAL '(' expr ')'
        { auto e = own($3); $$ = nullptr;
          G(auto p = std::make_unique<Presence>(); p->kind = Presence::Condition;
            p->condition = std::move(e); $$ = release(std::move(p))); }
    ;

anonymous_choice
    : CHOICE { G(build::choiceCreate(nullptr)); } '{' choice_items '}'
        { $$ = 0; G($$ = build::choiceAdd()); }
    ;

named_choice
    : CHOICE IDENT mark { auto n = own($2); G(build::choiceCreate(std::move(n))); }
      '{' choice_items '}' { G(build::choiceAdd()); }
    ;

choice_items : choice_item ';' | choice_items choice_item ';' ;

choice_item
    : IDENT tag_number_opt { auto n = own($1); G(build::choiceItem(std::move(n), $2)); }
    ;

/* Scenario part of a protocol block */

signal_part : signal_defs { G(build::installSignals()); } ;

signal_defs : %empty | signal_def signal_defs ;

signal_def
    : MESSAGE IDENT assignments condition_opt
        { auto n = own($2); auto a = own($3); auto c = own($4);
          G(build::signal(std::move(n), std::move(a), std::move(c), nullptr)); }
    | MESSAGE IDENT HEX expr_list
        { auto n = own($2); auto e = own($4);
          G(build::signal(std::move(n), nullptr, nullptr, std::move(e))); }
    ;

assignments
    : %empty { $$ = nullptr; G($$ = new AssignmentList()); }
    | assignment assignments
        { auto a = own($1); auto l = own($2); $$ = nullptr;
          G(if (a && l) l->insert(l->begin(), std::move(*a)); $$ = release(std::move(l))); }
    ;

assignment
    : IDENT '=' expr_list
        { auto n = own($1); auto e = own($3); $$ = nullptr;
          G($$ = new SignalAssignment(build::assignment(std::move(n), nullptr, std::move(e), nullptr))); }
    | dotted_name '=' expr_list
        { auto d = own($1); auto e = own($3); $$ = nullptr;
          G($$ = new SignalAssignment(build::assignment(nullptr, std::move(d), std::move(e), nullptr))); }
    | dotted_name '=' EMPTY
        { auto d = own($1); $$ = nullptr;
          G($$ = new SignalAssignment(build::assignment(nullptr, std::move(d), nullptr, nullptr))); }
    | IDENT '=' EMPTY
        { auto n = own($1); $$ = nullptr;
          G($$ = new SignalAssignment(build::assignment(std::move(n), nullptr, nullptr, nullptr))); }
    | IDENT '=' STRING
        { auto n = own($1); auto s = own($3); $$ = nullptr;
          G($$ = new SignalAssignment(build::assignment(std::move(n), nullptr, nullptr, std::move(s)))); }
    | dotted_name '=' STRING
        { auto d = own($1); auto s = own($3); $$ = nullptr;
          G($$ = new SignalAssignment(build::assignment(nullptr, std::move(d), nullptr, std::move(s)))); }
    ;

timer_decls : %empty | timer_decl timer_decls ;

timer_decl
    : TIMER IDENT '(' NUMBER ')' { auto n = own($2); G(build::timer(std::move(n), $4)); }
    ;

instances_opt : %empty | instances ;

instances : instance | instance instances ;

instance
    : INSTANCE side statement_list ENDINSTANCE
        { auto l = own($3); G(build::instance(std::move(l))); }
    ;

side : SPA | SPB ;

statement_list
    : statements { $$ = $1; G(build::numberList($$)); }
    ;

statements
    : statement { $$ = $1; }
    | statement statements
        { auto a = own($1); auto b = own($2); $$ = nullptr;
          if (a) { if (b) a->append(std::move(b)); $$ = a.release(); } else { $$ = b.release(); } }
    ;

statement
    : receive_stmt { $$ = $1; } | send_stmt { $$ = $1; } | condition_stmt { $$ = $1; }
    | delay_stmt { $$ = $1; } | goto_stmt { $$ = $1; } | switch_stmt { $$ = $1; }
    | arrival { $$ = $1; } | label_stmt { $$ = $1; } | block_stmt { $$ = $1; }
    | comment_stmt { $$ = $1; } | start_stmt { $$ = $1; } | expire_stmt { $$ = $1; }
    | cancel_stmt { $$ = $1; } | halt_stmt { $$ = $1; } | pass_stmt { $$ = $1; }
    | fail_stmt { $$ = $1; }
    ;

receive_stmt
    : IN signal_names FROM side receive_mode
        { auto n = own($2); $$ = nullptr;
          G(TProtocol* p = build::scenarioProtocol(); if (!p) return;
            std::vector<int32_t> ids;
            for (const std::string& name : *n) ids.push_back(build::signalId(name));
            if (build::pendingError()) return;
            $$ = new tInOperator(p, std::move(ids), *n, $5 == 1, $5 == 2)); }
    ;

signal_names
    : IDENT { auto s = own($1); $$ = nullptr; G($$ = new NameTexts{std::move(*s)}); }
    | IDENT '|' signal_names
        { auto s = own($1); auto l = own($3); $$ = nullptr;
          G(if (l) l->insert(l->begin(), std::move(*s)); $$ = release(std::move(l))); }
    ;

receive_mode
    : %empty { $$ = 0; } | SET_CURRENT_CALL_REFERENCE { $$ = 1; } | OPTIONAL { $$ = 2; }
    ;

send_stmt
    : OUT IDENT TO side
        { auto n = own($2); $$ = nullptr;
          G(const int32_t id = build::signalId(*n);
            if (!build::pendingError()) $$ = new tOutOperator(build::scenarioProtocol(), id, *n)); }
    ;

condition_stmt : CONDITION IDENT { auto n = own($2); $$ = nullptr; } ;

delay_stmt
    : DELAY '(' NUMBER ')'
        { $$ = nullptr; G(if (!build::pendingError()) $$ = new tDelayOperator(static_cast<int32_t>($3))); }
    ;

goto_stmt
    : GOTO IDENT
        { auto n = own($2); $$ = nullptr;
          G(if (TProtocol* p = build::scenarioProtocol()) $$ = new tGotoOperator(p, std::move(*n))); }
    ;

switch_stmt
    : SWITCH arrivals ENDSWITCH
        { auto a = own($2); $$ = nullptr;
          G(build::numberList(a.get());
            if (TProtocol* p = build::scenarioProtocol()) $$ = new tSwitchOperator(p, std::move(a))); }
    ;

arrivals
    : arrival { $$ = $1; }
    | arrival arrivals
        { auto a = own($1); auto b = own($2); $$ = nullptr;
          if (a) { if (b) a->append(std::move(b)); $$ = a.release(); } else { $$ = b.release(); } }
    ;

arrival
    : ON ARRIVE IDENT FROM side ':' statement
        { auto n = own($3); auto s = own($7); $$ = nullptr;
          G(const int32_t id = build::signalId(*n); build::numberList(s.get());
            if (!build::pendingError())
                $$ = new tArriveOperator(build::scenarioProtocol(), id, *n, std::move(s))); }
    ;

label_stmt
    : IDENT ':'
        { auto n = own($1); $$ = nullptr;
          G(if (TProtocol* p = build::scenarioProtocol()) $$ = new tLabelOperator(p, std::move(*n))); }
    ;

block_stmt
    : '{' statement_list '}'
        { auto l = own($2); $$ = nullptr;
          G(if (TProtocol* p = build::scenarioProtocol()) $$ = new tBlockOperator(p, std::move(l))); }
    ;

comment_stmt : COMMENT comment_items END { $$ = $2; } ;

comment_items
    : comment_item { $$ = $1; }
    | comment_item comment_items
        { auto a = own($1); auto b = own($2); $$ = nullptr;
          if (a) { if (b) a->append(std::move(b)); $$ = a.release(); } else { $$ = b.release(); } }
    ;

comment_item
    : IDENT STRING
        { auto n = own($1); auto s = own($2); $$ = nullptr;
          G(if (TProtocol* p = build::scenarioProtocol()) $$ = new tCommentOperator(p, *n, *s)); }
    ;

start_stmt
    : START IDENT
        { auto n = own($2); $$ = nullptr;
          G(const int32_t id = build::timerId(*n);
            if (!build::pendingError()) $$ = new tStartOperator(build::scenarioProtocol(), id, *n)); }
    ;

expire_stmt
    : EXPIRE IDENT
        { auto n = own($2); $$ = nullptr;
          G(const int32_t id = build::timerId(*n);
            if (!build::pendingError()) $$ = new tExpireOperator(build::scenarioProtocol(), id, *n)); }
    ;

cancel_stmt
    : CANCEL IDENT
        { auto n = own($2); $$ = nullptr;
          G(const int32_t id = build::timerId(*n);
            if (!build::pendingError()) $$ = new tCancelOperator(build::scenarioProtocol(), id, *n)); }
    ;

halt_stmt
    : HALT { $$ = nullptr; G(if (TProtocol* p = build::scenarioProtocol()) $$ = new tHaltOperator(p)); }
    ;

pass_stmt
    : PASS { $$ = nullptr; G(if (TProtocol* p = build::scenarioProtocol()) $$ = new tPassOperator(p)); }
    ;

fail_stmt
    : FAIL { $$ = nullptr; G(if (TProtocol* p = build::scenarioProtocol()) $$ = new tFailOperator(p)); }
    ;

%%

namespace {

int zrdblex()
{
    TokenValue value;
    const int token = lexer().next(value);
    try {
        switch (token) {
        case TOK_NUMBER:
            zrdblval.num = value.number;
            break;
        case TOK_STRING:
        case TOK_IDENT:
            zrdblval.str = new std::string(std::move(value.text));
            break;
        default:
            break;
        }
    } catch (const std::bad_alloc&) {
        reporter().report(7003);
        return -1;
    }
    return token;
}

void zrdberror(const char* message)
{
    try {
        if (std::strcmp(message, "memory exhausted") == 0)
            reporter().reportParser(g_stackAllocFailed ? "yyparse: memory exhausted"
                                                       : "yacc stack overflow");
        else
            reporter().reportParser(message);
    } catch (...) {
        reporter().report(7003);
    }
}

} // namespace

namespace engine::db {

void setParserStackAllocator(void* (*allocate)(std::size_t size))
{
    g_stackAllocator = allocate;
}

int parseDescription()
{
    g_stackAllocFailed = false;
    const int result = zrdbparse();
    return result == 0 ? 0 : 1;
}

} // namespace engine::db
