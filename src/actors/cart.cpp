// The cart (to be filled in).
#include "actors/cart.h"

void steerCart() {}
void drawCart() {}
