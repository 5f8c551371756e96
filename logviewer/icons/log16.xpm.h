#pragma once
// 16 x 16 picture in XPM form: "Log", a black L, a red o and a blue g, each
// outlined in white, on a transparent background.
// clang-format off
static const char* const log16_xpm[] = {
"16 16 5 1",
"a c None",
"b c #000000",
"c c #FFFFFF",
"d c #FF0000",
"e c #0000FF",
"aaaaaaaaaaaaaaaa",
"ccccaaaaaaaaaaaa",
"cbbcaaaaaaaaaaaa",
"cbbcaaaaaaaaaaaa",
"cbbcaaaaaaaaaaaa",
"cbbcaccccaccccca",
"cbbcccddccceeeca",
"cbbccdccdcecceca",
"cbbccdccdcecceca",
"cbbccdccdcecceca",
"cbbccdccdcceeeca",
"cbbbccddccccceca",
"ccccccccccccceca",
"aaaaaaaaaceeecca",
"aaaaaaaaacccccaa",
"aaaaaaaaaaaaaaaa"};
// clang-format on
