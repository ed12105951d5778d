// fonteval: evaluates an OCR font. The terminal is the console; the program
// ends through the console (Control-C, or the end of input).
#include "fonteval/dialogue.h"

int main()
{
    fonteval_main();
}
