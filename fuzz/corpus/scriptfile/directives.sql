create table t (a number)
/
-- dropped comment
#DECLARE OWNER "SCOTT"
/
begin
  null; -- kept
end;
/
#IF 1
select 1 from dual
/
update #OWNER#.t set a = 1
/
#ENDIF
/
#ENABLE#FK_EMP_DEPT
/
trailing text
