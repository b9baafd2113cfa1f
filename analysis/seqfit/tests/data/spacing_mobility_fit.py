import numpy as np, math
n=1000
bands=[]
x=10.0; i=0
while x < n-20:
    c=i%4; centre = x + (1.5 if c==2 else 0.0)
    ss=[s for s in range(int(centre)-4,int(centre)+5) if abs(s-centre)<4.0]
    h=[5*(1+math.cos(3.14159265358979*(s-centre)/4)) for s in ss]
    # the event is the run of positive samples
    keep=[(s,v) for s,v in zip(ss,h) if v>0]
    start=keep[0][0]
    tot=sum(v for s,v in keep); wsum=sum((s-start)*v for s,v in keep)
    bands.append((c, wsum/tot+start))
    x += 12.0 + x/(n-1); i+=1
def P(k,t):
    return [0.7071068, 1.2247449*t, 0.7905694*(3*t*t-1), 0.9354143*(5*t*t-3)*t][k]
K=16; A=np.zeros((K,K)); b=np.zeros(K)
for (c1,x1),(c2,x2) in zip(bands[30:],bands[31:]):
    u=((x1+x2)*0.5-0)*2/(n-1-0)-1
    if u>1: break
    v=np.zeros(K)
    for k in range(4):
        p=P(k,u); v[k]=p
        if c1>0: v[4*c1+k]-=p
        if c2>0: v[4*c2+k]+=p
    d=x2-x1
    if d>0: b+=d*v; A+=np.outer(v,v)
tr=np.trace(A)/K; A+=np.eye(K)*0.010000001*tr
sol=np.linalg.solve(A,b)
for at in [450.0,600.0,750.0,900.0]:
    t=2*at/(n-1)-1
    I=sum(sol[k]*P(k,t) for k in range(4))
    sh=[sum(sol[4*c+k]*P(k,t) for k in range(4)) for c in (1,2,3)]
    print("{%r, %r, %r, %r, %r}," % (at, I, sh[0], sh[1], sh[2]))
print(len(bands))
