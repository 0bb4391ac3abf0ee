{ demo }
PROGRAM Demo;
{ a small program }
BEGIN
  WRITELN('x')
END.
