#1
select * from dual
/Header
:?.id
/Cursor loop
for r in c loop
  null;
end loop;
