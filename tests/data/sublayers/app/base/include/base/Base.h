/*
 * Declares base(), which top() and mid() both call.
 */
#pragma once
int base();
