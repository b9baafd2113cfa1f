RUN VOLTAGE	9.5
A01.NAME	first
b01	second
A02.NAME.X	dropped
K		V
