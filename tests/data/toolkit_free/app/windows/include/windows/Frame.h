/*
 * Declares frame(), which window() calls from the logic folder.
 */
#pragma once
int frame();
