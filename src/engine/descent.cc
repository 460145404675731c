/*
 * Compiles the descent code for the program's objective.
 */
#include "engine/descent.h"

#include "engine/descent-inl.h"
#include "engine/objective.h"

namespace engine {

// Users of descent.h's extern template link against this.
template class BasicDescent<Objective>;

}  // namespace engine
