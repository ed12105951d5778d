/*
 * Defines the one zero-filled state that the evaluations share.
 */
#include "fonteval/evaluation_state.h"

EvaluationState evaluation{};
