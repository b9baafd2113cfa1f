/*
 * Declares logic(), which frame() calls from the windows folder.
 */
#pragma once
int logic();
