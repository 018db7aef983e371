begin
  null; -- end
end;
/
