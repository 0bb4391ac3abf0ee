program Hello;
var
  name: string;
begin
  write('Name: ');
  readln(name);
  writeln('Hello, ', name)
end.
