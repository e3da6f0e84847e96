/*
 * Gives the localizer interface's virtual destructor its one definition.
 */
#include "models/CIMLocalizer.h"

CIMLocalizer::~CIMLocalizer() = default;
