/*
 * Declares top() for its callers in the mid and base folders.
 */
#pragma once
int top();
